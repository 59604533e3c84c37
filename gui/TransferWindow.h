#pragma once

#include <QProgressBar>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace zor::link {
class TransferCycle;
}

namespace zor::gui {

// The transfer window's gauge (promoted in TransferWindow.ui): a navy bar whose percentage
// stays readable, white where it lies on the bar and in the text colour beside it.
class Gauge : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace zor::gui

// The transfer window (its form: TransferWindow.ui): shows the status and progress of one
// transfer cycle and runs it while it is shown. Non-modal, on top of the task dialog.
class TransferWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TransferWindow(zor::link::TransferCycle &cycle, QWidget *parent = nullptr);
    ~TransferWindow() override;

    zor::link::TransferCycle &cycle() { return m_cycle; }
    // Shown while a modal dialog runs, the window belongs to that dialog: not blocked by it
    // (its close box works) and kept above it.
    void setVisible(bool visible) override;

    // The form's controls.
    QPlainTextEdit *TransferMemo;
    QProgressBar *Gauge1;
    QPushButton *Button11;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormPaint();
    void FormClose();
    void connectCycle();

    zor::link::TransferCycle &m_cycle;
};
