/*
 * The dialog's controls mirror a TaskSequence. The constructor builds the form, creates the
 * sequence on the transfer window's cycle, and registers a Choreography observer that turns each
 * phase, step, verdict and message into visibility, focus, colour and text on the controls.
 * Buttons and the reading field send the user's actions back into the sequence: start,
 * enterReading, confirmReading and close. Phases that transfer data clear m_active and show the
 * transfer window, and the sequence's passEnded sets it again. Closing emits closing and closed
 * around closing the sequence.
 */
#include "gui/TaskDialog.h"

#include "gui/MaskEdit.h"
#include "gui/TransferWindow.h"
#include "link/Link.h"
#include "platform/Desktop.h"
#include "tasks/TaskTexts.h"
#include "texts/TextTable.h"
#include "ui_TaskDialog.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace tasks = zor::tasks;
using tasks::Phase;
using zor::T;
using zor::Text;

namespace {

const QColor kFormColour(193, 211, 152);
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
// Carriage return: the Enter connection hands this to AnzeigeKeyPress, which compares against it.
constexpr char16_t kEnterKey = 13;

// setAutoFillBackground makes the widget paint its own Window role; without it a child such as
// taskpanel would show its parent's colour instead.
void setBackground(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

// What the sequence tells, on the dialog's controls.
class TaskDialog::Choreography : public tasks::TaskObserver
{
public:
    explicit Choreography(TaskDialog &form) : m_form(form) {}

    void phaseEntered(const tasks::TaskState &state) override { m_form.showPhase(state); }
    void stepChanged(tasks::Step step) override { m_form.Label1->setText(tasks::stepName(step)); }
    void verdictChanged(tasks::Verdict verdict) override
    {
        // Succeeded turns the message box lime and Failed turns it red; any other verdict resets
        // it to white.
        const QColor c = verdict == tasks::Verdict::Succeeded ? kLime
                         : verdict == tasks::Verdict::Failed  ? kRed
                                                              : QColor(Qt::white);
        setBackground(m_form.Info, QPalette::Base, c);
    }
    void messagesCleared() override { m_form.Info->clear(); }
    void message(const tasks::Message &message) override
    {
        m_form.Info->appendPlainText(message.text);
    }
    void passEnded() override
    {
        // The transfer window has closed: the dialog is the active window again.
        m_form.m_active = true;
        m_form.activateWindow();
    }
    // Passed on as the dialog's own signal, so listeners need not know the sequence's observer
    // interface.
    void configurationDecoded() override { emit m_form.recordDecoded(); }
    void readingRejected(const QString &) override { zor::desktop().beep(); }
    void errorOccurred(const QString &, const QString &boxText) override
    {
        zor::desktop().errorBox(boxText);
    }

private:
    TaskDialog &m_form;
};

// The controls are built first because the observer's callbacks write to them; connections come
// last, once there is a sequence for the handlers to drive.
TaskDialog::TaskDialog(zor::Scheduler &scheduler, zor::link::Link &link,
                       TransferWindow &transferWindow, QWidget *parent)
    : QDialog(parent), m_transferWindow(transferWindow)
{
    buildControls();
    m_sequence = std::make_unique<tasks::TaskSequence>(scheduler, link, transferWindow.cycle());
    m_choreography = std::make_unique<Choreography>(*this);
    m_sequence->addObserver(m_choreography.get());
    connectControls();
}

TaskDialog::~TaskDialog()
{
    // m_choreography is declared after m_sequence, so it is destroyed first; unregistering here
    // keeps the sequence from holding a pointer to a destroyed observer.
    m_sequence->removeObserver(m_choreography.get());
}

void TaskDialog::buildControls()
{
    // setupUi makes the widgets children of this dialog, so the pointers copied into the public
    // fields stay valid after this local Ui object is gone.
    Ui::TaskDialog ui;
    ui.setupUi(this);
    taskpanel = ui.taskpanel;
    tasklabel = ui.tasklabel;
    Label1 = ui.Label1;
    weiterbutton = ui.weiterbutton;
    Abbruchbutton = ui.Abbruchbutton;
    Info = ui.Info;
    nochmalbutton = ui.nochmalbutton;
    Fertigbutton = ui.Fertigbutton;
    KalPan = ui.KalPan;
    Anzeige = ui.Anzeige;
    OKButton = ui.OKButton;

    setBackground(this, QPalette::Window, kFormColour);
    setBackground(taskpanel, QPalette::Window, Qt::yellow);
    setBackground(Info, QPalette::Base, Qt::white);
}

void TaskDialog::connectControls()
{
    connect(weiterbutton, &QPushButton::clicked, this, &TaskDialog::weiterbuttonClick);
    // Abbruch and Fertig both only close, and the sequence is stopped on the closing path in
    // done().
    connect(Abbruchbutton, &QPushButton::clicked, this, &TaskDialog::FertigbuttonClick);
    connect(Fertigbutton, &QPushButton::clicked, this, &TaskDialog::FertigbuttonClick);
    // Repeat prepares the task again from m_request, as a fresh showing would.
    connect(nochmalbutton, &QPushButton::clicked, this, &TaskDialog::FormShow);
    connect(OKButton, &QPushButton::clicked, this, &TaskDialog::OKButtonClick);
    // Enter in the reading field goes through the same key handler as a typed carriage return.
    connect(Anzeige, &zor::gui::MaskEdit::enterPressed, this,
            [this] { AnzeigeKeyPress(QChar(kEnterKey)); });
    connect(Anzeige, &zor::gui::MaskEdit::exited, this, &TaskDialog::AnzeigeExit);
}

// Which controls show, which is enabled and has the focus, as each phase begins.
void TaskDialog::showPhase(const tasks::TaskState &state)
{
    switch (state.phase) {
    case Phase::Asking:
        tasklabel->setText(tasks::taskQuestion(state.kind));
        Fertigbutton->setVisible(true);
        Fertigbutton->setEnabled(true);
        // While asking, nothing of the reading prompt or the repeat button is visible yet.
        for (QWidget *w :
             std::initializer_list<QWidget *>{KalPan, Anzeige, OKButton, nochmalbutton})
            w->setVisible(false);
        weiterbutton->setVisible(true);
        Abbruchbutton->setVisible(true);
        weiterbutton->setFocus();
        Abbruchbutton->setText(T(Text::CancelCaption));
        nochmalbutton->setText(T(Text::RepeatCaption));
        Fertigbutton->setText(T(Text::ReadyCaption));
        KalPan->setText(T(Text::ReadTheDisplay));
        break;
    case Phase::Reading:
        tasklabel->setText(tasks::taskTitle(state.kind));
        // During a read, all four buttons are hidden and the transfer window is the only thing to
        // act on.
        for (QPushButton *b : {weiterbutton, Abbruchbutton, Fertigbutton, nochmalbutton})
            b->setVisible(false);
        showTransferWindow();
        break;
    case Phase::Writing:
        // The prompt panel stays while a reading is written.
        OKButton->setVisible(false);
        Anzeige->setVisible(false);
        showTransferWindow();
        break;
    case Phase::ReadingBack:
        showTransferWindow();
        break;
    case Phase::Pausing:
        KalPan->setVisible(false);
        Anzeige->setVisible(false);
        break;
    case Phase::AwaitingReading:
        OKButton->setVisible(false); // a rejected reading leaves nothing to confirm
        KalPan->setVisible(true);
        Anzeige->setVisible(true);
        Anzeige->setFocus();
        break;
    case Phase::ReadingEntered:
        Anzeige->setEditText(state.readingText);
        Fertigbutton->setVisible(false);
        OKButton->setVisible(true);
        OKButton->setEnabled(true);
        OKButton->setFocus(); // Anzeige loses the focus: the reading is taken once more
        break;
    case Phase::Finished:
        KalPan->setVisible(false);
        Anzeige->setVisible(false);
        nochmalbutton->setVisible(true);
        nochmalbutton->setEnabled(true);
        Fertigbutton->setVisible(true);
        Fertigbutton->setEnabled(true);
        Fertigbutton->setFocus();
        break;
    // Only the repeat button is changed; the other controls keep what the previous phase left.
    case Phase::Failed:
        nochmalbutton->setVisible(true);
        nochmalbutton->setEnabled(true);
        nochmalbutton->setFocus();
        break;
    case Phase::Idle:
        break;
    }
}

void TaskDialog::showTransferWindow()
{
    // dialogActive() reports false while the transfer window is above the dialog; the sequence's
    // passEnded sets it back.
    m_active = false;
    m_transferWindow.show(); // runs the pass's cycle
}

// ---- handlers ----

void TaskDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; only Qt's own show() prepares the task, so a restore does not reset a task in
    // progress.
    if (event->spontaneous()) return;
    FormShow();
    if (m_startOnShow) {
        // One-shot: cleared before starting, so a later showing waits for the button again.
        m_startOnShow = false;
        weiterbuttonClick();
    }
}

void TaskDialog::keyPressEvent(QKeyEvent *event)
{
    // The dialog closes only by its buttons and its close box.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TaskDialog::done(int result)
{
    // Every way of closing passes here (close box, close(), reject()).
    if (isVisible() && !m_closing) {
        m_closing = true;
        emit closing();
        m_sequence->close();
        m_active = false;
        emit closed();
        m_closing = false;
    }
    QDialog::done(result);
}

void TaskDialog::FormShow()
{
    // Without a request function, a default-constructed TaskRequest is prepared.
    m_sequence->prepare(m_request ? m_request() : tasks::TaskRequest{});
    m_active = true;
}

void TaskDialog::runTask(const tasks::TaskRequest &request)
{
    // Unlike FormShow, this starts the task at once, without waiting for the button.
    m_sequence->prepare(request);
    m_active = true;
    m_sequence->start();
}

void TaskDialog::weiterbuttonClick()
{
    m_sequence->start();
}

void TaskDialog::FertigbuttonClick()
{
    close();
}

void TaskDialog::AnzeigeExit()
{
    // The text goes to the sequence as typed; the sequence decides whether to accept it, and a
    // rejection beeps through readingRejected.
    m_sequence->enterReading(Anzeige->editText());
}

void TaskDialog::AnzeigeKeyPress(QChar key)
{
    // Any other key is ignored here.
    if (key.unicode() == kEnterKey) AnzeigeExit();
}

void TaskDialog::OKButtonClick()
{
    m_sequence->confirmReading();
}
