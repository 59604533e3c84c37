#pragma once

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QFrame;
class QRadioButton;
class QPushButton;
class MainWindow;

namespace Ui {
class PortDialog;
}

// First-run dialog: which serial port the interface hangs on. The form is PortDialog.ui.
class PortDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PortDialog(MainWindow &main, QWidget *parent = nullptr);
    ~PortDialog() override;

    void okbuttonClick();

    QPlainTextEdit *Memo1;
    QFrame *Panel1;
    QRadioButton *pre1, *pre2;
    QPushButton *okbutton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::unique_ptr<Ui::PortDialog> m_ui;
    MainWindow &m_main;
};
