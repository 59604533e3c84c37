#include "gui/TaskDialog.h"

#include "link/Link.h"
#include "gui/TransferWindow.h"
#include "platform/Guard.h"
#include "gui/MaskEdit.h"
#include "ui_TaskDialog.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

using zor::tasks::Control;
using zor::tasks::InfoColour;

namespace {

const QColor kFormColour(193, 211, 152);
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);

void setBackground(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

// What the sequence shows, on the dialog's controls.
class TaskDialog::View : public zor::tasks::TaskView
{
public:
    View(TaskDialog &form, TransferWindow &transferWindow) : m_form(form), m_transferWindow(transferWindow) {}

    void clearInfo() override { m_form.Info->clear(); }
    void addInfo(const QString &line) override { m_form.Info->appendPlainText(line); }
    void setInfoColour(InfoColour colour) override
    {
        const QColor c = colour == InfoColour::Lime  ? kLime
                         : colour == InfoColour::Red ? kRed
                                                     : QColor(Qt::white);
        setBackground(m_form.Info, QPalette::Base, c);
    }
    void setLabel1(const QString &text) override { m_form.Label1->setText(text); }
    void setTasklabel(const QString &text) override { m_form.tasklabel->setText(text); }
    void setCaption(Control control, const QString &text) override
    {
        if (auto *button = qobject_cast<QPushButton *>(widgetFor(control)))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(widgetFor(control)))
            label->setText(text);
    }
    void setVisible(Control control, bool visible) override
    {
        widgetFor(control)->setVisible(visible);
    }
    void setEnabled(Control control, bool enabled) override
    {
        widgetFor(control)->setEnabled(enabled);
    }
    void setFocus(Control control) override { widgetFor(control)->setFocus(); }
    QString anzeigeText() const override { return m_form.Anzeige->editText(); }
    void setAnzeigeText(const QString &text) override { m_form.Anzeige->setEditText(text); }
    void showTransferWindow() override { m_transferWindow.show(); }
    void activate() override { m_form.activateWindow(); }

private:
    QWidget *widgetFor(Control control) const
    {
        switch (control) {
        case Control::weiterbutton:
            return m_form.weiterbutton;
        case Control::Abbruchbutton:
            return m_form.Abbruchbutton;
        case Control::nochmalbutton:
            return m_form.nochmalbutton;
        case Control::Fertigbutton:
            return m_form.Fertigbutton;
        case Control::KalPan:
            return m_form.KalPan;
        case Control::Anzeige:
            return m_form.Anzeige;
        case Control::OKButton:
            return m_form.OKButton;
        }
        return nullptr;
    }

    TaskDialog &m_form;
    TransferWindow &m_transferWindow;
};

TaskDialog::TaskDialog(zor::Scheduler &scheduler, zor::link::Link &link, TransferWindow &transferWindow,
                           zor::tasks::TaskHost &host, QWidget *parent)
    : QDialog(parent)
{
    buildControls();
    m_view = std::make_unique<View>(*this, transferWindow);
    m_sequence =
        std::make_unique<zor::tasks::TaskSequence>(scheduler, link, transferWindow.cycle(), *m_view, host);
    connectControls();
}

TaskDialog::~TaskDialog() = default;

void TaskDialog::buildControls()
{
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
    connect(Abbruchbutton, &QPushButton::clicked, this, &TaskDialog::FertigbuttonClick);
    connect(Fertigbutton, &QPushButton::clicked, this, &TaskDialog::FertigbuttonClick);
    connect(nochmalbutton, &QPushButton::clicked, this, &TaskDialog::FormShow);
    connect(OKButton, &QPushButton::clicked, this, &TaskDialog::OKButtonClick);
    connect(Anzeige, &zor::gui::MaskEdit::enterPressed, this,
            [this] { AnzeigeKeyPress(QChar(13)); });
    connect(Anzeige, &zor::gui::MaskEdit::exited, this, &TaskDialog::AnzeigeExit);
}

// ---- handlers ----

void TaskDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    FormShow();
    if (m_startOnShow) {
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
        zor::guarded([this] { m_sequence->FormClose(); });
        m_closing = false;
    }
    QDialog::done(result);
}

void TaskDialog::FormShow()
{
    zor::guarded([this] { m_sequence->FormShow(); });
}

void TaskDialog::weiterbuttonClick()
{
    zor::guarded([this] { m_sequence->weiterbuttonClick(); });
}

void TaskDialog::FertigbuttonClick()
{
    close();
}

void TaskDialog::AnzeigeExit()
{
    zor::guarded([this] { m_sequence->AnzeigeExit(); });
}

void TaskDialog::AnzeigeKeyPress(QChar key)
{
    zor::guarded([this, key] { m_sequence->AnzeigeKeyPress(key); });
}

void TaskDialog::OKButtonClick()
{
    zor::guarded([this] { m_sequence->OKButtonClick(); });
}
