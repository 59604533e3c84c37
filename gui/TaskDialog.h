#pragma once

#include "tasks/TaskSequence.h"

#include <QDialog>
#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TransferWindow;

namespace zor {
class Scheduler;
}
namespace zor::link {
class Link;
}
namespace zor::gui {
class MaskEdit;
}

// The task dialog (its form: TaskDialog.ui): reads, writes, or calibrates and writes the meter.
// Created once at start-up and shown modally for each task; the work is done by its TaskSequence.
class TaskDialog : public QDialog
{
    Q_OBJECT

public:
    TaskDialog(zor::Scheduler &scheduler, zor::link::Link &link, TransferWindow &transferWindow,
                 zor::tasks::TaskHost &host, QWidget *parent = nullptr);
    ~TaskDialog() override;

    zor::tasks::TaskSequence &sequence() { return *m_sequence; }
    // The next showing starts the task at once, as if o.k. had been clicked (the user has
    // already said yes).
    void startOnShow() { m_startOnShow = true; }

    // The form's controls.
    QFrame *taskpanel;
    QLabel *tasklabel;
    QLabel *Label1;
    QPushButton *weiterbutton;
    QPushButton *Abbruchbutton;
    QPlainTextEdit *Info;
    QPushButton *nochmalbutton;
    QPushButton *Fertigbutton;
    QLabel *KalPan;
    zor::gui::MaskEdit *Anzeige;
    QPushButton *OKButton;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void connectControls();

    void FormShow();
    void weiterbuttonClick();
    void FertigbuttonClick();
    void AnzeigeExit();
    void AnzeigeKeyPress(QChar key);
    void OKButtonClick();

    class View;
    std::unique_ptr<View> m_view;
    std::unique_ptr<zor::tasks::TaskSequence> m_sequence;
    bool m_closing = false;
    bool m_startOnShow = false;
};
