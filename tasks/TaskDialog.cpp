/*
 * Builds the modal task dialog in code and wires its controls to a TaskSequence, which drives the
 * dialog back through the nested View. The controls exist before View and the sequence are made,
 * and the sequence exists before any signal is connected, because the handlers call into it. Every
 * user action goes through a handler that calls the sequence's matching method inside
 * zor::guarded. The sequence changes the dialog only through View's overrides, which map each
 * Control to its widget. Showing the dialog, clicking nochmalbutton and closing by any route reach
 * the sequence's FormShow or FormClose.
 */
#include "tasks/TaskDialog.h"

#include "link/Link.h"
#include "link/TransferWindow.h"
#include "platform/Guard.h"
#include "shell/MaskEdit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using zor::tasks::Control;
using zor::tasks::InfoColour;

namespace {

const QColor kFormColour(193, 211, 152);
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);

// Without autoFillBackground, a plain widget does not paint the palette colour set here.
void setBackground(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    // Each object name matches the member's name.
    b->setObjectName(name);
    return b;
}

// Stretches on both sides keep the pair centred as the row widens.
QHBoxLayout *centredRow(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(left);
    row->addWidget(right);
    row->addStretch();
    return row;
}

} // namespace

// What the sequence shows, on the dialog's controls.
class TProgramForm::View : public zor::tasks::TaskView
{
public:
    View(TProgramForm &form, TZORCom &zorCom) : m_form(form), m_zorCom(zorCom) {}

    void clearInfo() override { m_form.Info->clear(); }
    void addInfo(const QString &line) override { m_form.Info->appendPlainText(line); }
    void setInfoColour(InfoColour colour) override
    {
        // Any colour other than Lime or Red shows as white.
        const QColor c = colour == InfoColour::Lime  ? kLime
                         : colour == InfoColour::Red ? kRed
                                                     : QColor(Qt::white);
        setBackground(m_form.Info, QPalette::Base, c);
    }
    void setLabel1(const QString &text) override { m_form.Label1->setText(text); }
    void setTasklabel(const QString &text) override { m_form.tasklabel->setText(text); }
    void setCaption(Control control, const QString &text) override
    {
        // qobject_cast returns null for other types, so a control that is neither a button nor a
        // label, such as Anzeige, keeps its text.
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
    void showTransferWindow() override { m_zorCom.show(); }
    void activate() override { m_form.activateWindow(); }

private:
    // Every Control enumerator maps to one member widget built in buildControls().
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

    TProgramForm &m_form;
    TZORCom &m_zorCom;
};

// buildControls() must run first: View and the sequence refer to widgets, and connectControls()
// needs the sequence.
TProgramForm::TProgramForm(zor::Scheduler &scheduler, zor::link::Link &link, TZORCom &zorCom,
                           zor::tasks::TaskHost &host, QWidget *parent)
    : QDialog(parent)
{
    buildControls();
    m_view = std::make_unique<View>(*this, zorCom);
    m_sequence =
        std::make_unique<zor::tasks::TaskSequence>(scheduler, link, zorCom.cycle(), *m_view, host);
    connectControls();
}

TProgramForm::~TProgramForm() = default;

void TProgramForm::buildControls()
{
    setObjectName(QStringLiteral("ProgramForm"));
    setWindowTitle(QStringLiteral("ZOR digital display 48x24"));
    setModal(true);
    setBackground(this, QPalette::Window, kFormColour);

    taskpanel = new QFrame(this);
    taskpanel->setObjectName(QStringLiteral("taskpanel"));
    taskpanel->setFrameShape(QFrame::Panel);
    taskpanel->setFrameShadow(QFrame::Raised);
    setBackground(taskpanel, QPalette::Window, Qt::yellow);

    QFont bold = font();
    bold.setBold(true);
    tasklabel = new QLabel(taskpanel);
    tasklabel->setObjectName(QStringLiteral("tasklabel"));
    tasklabel->setFont(bold);
    tasklabel->setWordWrap(true);
    Label1 = new QLabel(taskpanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignCenter);
    weiterbutton = makeButton(QStringLiteral("weiterbutton"), QStringLiteral("o.k."), taskpanel);
    Abbruchbutton = makeButton(QStringLiteral("Abbruchbutton"), QString(), taskpanel);

    auto *panelLayout = new QVBoxLayout(taskpanel);
    panelLayout->addWidget(tasklabel);
    panelLayout->addWidget(Label1);
    panelLayout->addLayout(centredRow(weiterbutton, Abbruchbutton));

    Info = new QPlainTextEdit(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setReadOnly(true);
    Info->setMinimumSize(360, 120);
    setBackground(Info, QPalette::Base, Qt::white);

    KalPan = new QLabel(this);
    KalPan->setObjectName(QStringLiteral("KalPan"));
    KalPan->setFrameShape(QFrame::Panel);
    KalPan->setFrameShadow(QFrame::Raised);
    KalPan->setMargin(4);
    // Four places for a digit, a sign or a blank, then a digit or a blank.
    Anzeige = new zor::gui::MaskEdit(zor::gui::MaskEdit::Mask::SignedDigits, 5, this);
    Anzeige->setObjectName(QStringLiteral("Anzeige"));
    // This fills all five places of the mask: a blank where the sign goes, then four zeros.
    Anzeige->setEditText(QStringLiteral(" 0000"));
    OKButton = makeButton(QStringLiteral("OKButton"), QStringLiteral("o.k."), this);

    auto *readingRow = new QHBoxLayout;
    readingRow->addWidget(KalPan, 1);
    readingRow->addWidget(Anzeige);
    readingRow->addWidget(OKButton);

    nochmalbutton = makeButton(QStringLiteral("nochmalbutton"), QString(), this);
    Fertigbutton = makeButton(QStringLiteral("Fertigbutton"), QString(), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(taskpanel);
    layout->addWidget(Info, 1);
    layout->addLayout(readingRow);
    layout->addLayout(centredRow(nochmalbutton, Fertigbutton));
    // This stops the dialog from shrinking below its layout's minimum size.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

void TProgramForm::connectControls()
{
    connect(weiterbutton, &QPushButton::clicked, this, &TProgramForm::weiterbuttonClick);
    // Abbruchbutton and Fertigbutton both close the dialog, and so both reach done() and the
    // sequence's FormClose.
    connect(Abbruchbutton, &QPushButton::clicked, this, &TProgramForm::FertigbuttonClick);
    connect(Fertigbutton, &QPushButton::clicked, this, &TProgramForm::FertigbuttonClick);
    // nochmalbutton restarts the task the same way showing the dialog does.
    connect(nochmalbutton, &QPushButton::clicked, this, &TProgramForm::FormShow);
    connect(OKButton, &QPushButton::clicked, this, &TProgramForm::OKButtonClick);
    connect(Anzeige, &zor::gui::MaskEdit::enterPressed, this,
            [this] { AnzeigeKeyPress(QChar(13)); });
    connect(Anzeige, &zor::gui::MaskEdit::exited, this, &TProgramForm::AnzeigeExit);
}

// ---- handlers ----

void TProgramForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only show events from the program, not ones the window system sends when restoring the
    // window, start the task.
    if (!event->spontaneous()) FormShow();
}

void TProgramForm::keyPressEvent(QKeyEvent *event)
{
    // The dialog closes only by its buttons and its close box.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would reject() on Escape; accepting the event here drops it instead.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TProgramForm::done(int result)
{
    // Every way of closing passes here (close box, close(), reject()).
    if (isVisible() && !m_closing) {
        m_closing = true;
        zor::guarded([this] { m_sequence->FormClose(); });
        m_closing = false;
    }
    QDialog::done(result);
}

void TProgramForm::FormShow()
{
    zor::guarded([this] { m_sequence->FormShow(); });
}

void TProgramForm::weiterbuttonClick()
{
    zor::guarded([this] { m_sequence->weiterbuttonClick(); });
}

void TProgramForm::FertigbuttonClick()
{
    // close() leads through reject() to done(), where the sequence is told.
    close();
}

void TProgramForm::AnzeigeExit()
{
    zor::guarded([this] { m_sequence->AnzeigeExit(); });
}

void TProgramForm::AnzeigeKeyPress(QChar key)
{
    zor::guarded([this, key] { m_sequence->AnzeigeKeyPress(key); });
}

void TProgramForm::OKButtonClick()
{
    zor::guarded([this] { m_sequence->OKButtonClick(); });
}
