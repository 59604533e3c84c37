#pragma once

#include "tasks/TaskSequence.h"

#include <QDialog>
#include <functional>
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
// Created once at start-up and shown modally for each task; the work is done by its
// TaskSequence, whose states the dialog shows on its controls.
class TaskDialog : public QDialog
{
    Q_OBJECT

public:
    TaskDialog(zor::Scheduler &scheduler, zor::link::Link &link, TransferWindow &transferWindow,
               QWidget *parent = nullptr);
    ~TaskDialog() override;

    zor::tasks::TaskSequence &sequence() { return *m_sequence; }
    // The task each showing and each repetition asks for.
    void setRequest(std::function<zor::tasks::TaskRequest()> request)
    {
        m_request = std::move(request);
    }
    // The next showing starts the task at once, as if o.k. had been clicked (the user has
    // already said yes).
    void startOnShow() { m_startOnShow = true; }
    // While shown: prepares this task and starts it at once.
    void runTask(const zor::tasks::TaskRequest &request);
    // Shown, and no transfer window over it: port failures are then not reported in the main
    // window's memo.
    bool dialogActive() const { return m_active; }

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

signals:
    // The dialog closes: before the port gets the main window's levels again, and after.
    void closing();
    void closed();
    // A read task has decoded the meter's words into the request's configuration.
    void recordDecoded();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void connectControls();
    void showPhase(const zor::tasks::TaskState &state);
    void showTransferWindow();

    void FormShow();
    void weiterbuttonClick();
    void FertigbuttonClick();
    void AnzeigeExit();
    void AnzeigeKeyPress(QChar key);
    void OKButtonClick();

    class Choreography;
    TransferWindow &m_transferWindow;
    std::unique_ptr<zor::tasks::TaskSequence> m_sequence;
    std::unique_ptr<Choreography> m_choreography;
    std::function<zor::tasks::TaskRequest()> m_request;
    bool m_active = false;
    bool m_closing = false;
    bool m_startOnShow = false;
};
