/*
 * Builds and runs the main window: range, decimal point, contact and scaling groups, a test panel,
 * power and signal switches, a memo, task buttons and menus. onRecord keeps the fields and the
 * config::Record m_rec in step: it reads the controls into the record, runs a config operation
 * with MemEffects for memo lines and beeps, and writes the record back even when the operation
 * throws. Settings lines flow from "initdig.txt" or a chosen file through zor::settings into the
 * record and the link's port and switch state, and out again at save and close. Four one-shot
 * timers re-enable the switches and set the signal line after a switch or an activation, and every
 * connected handler and timer callback runs through zor::guarded. An event filter fills the help
 * bar from focus and mouse movement.
 */
#include "shell/MainWindow.h"

#include "config/Contact.h"
#include "config/FieldRules.h"
#include "config/Numbers.h"
#include "config/Scaling.h"
#include "link/Link.h"
#include "link/Port.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/Scheduler.h"
#include "shell/PortDialog.h"
#include "shell/MaskEdit.h"
#include "shell/Pictures.h"
#include "settings/SettingsFile.h"
#include "texts/Maker.h"
#include "texts/TextTable.h"
#include "texts/AboutBox.h"
#include "texts/HelpBoxes.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using zor::T;
using zor::config::Effects;
using zor::config::Record;
using zor::gui::MaskEdit;
namespace cfg = zor::config;

namespace {

// Background of the whole form.
const QColor kFormColour(193, 211, 152);
// Fill of the raised panels and the help bar.
const QColor kSilver(192, 192, 192);

// A hook shared by every window, which replaces QDialog::exec in runModal when set. It is empty
// until setModalRunner fills it, so dialogs run with exec.
std::function<void(QDialog &)> &modalRunner()
{
    static std::function<void(QDialog &)> runner;
    return runner;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A silver panel needs autoFillBackground as well, or the palette's Window colour is not painted.
QFrame *makePanel(QWidget *parent, const char *name, bool silver)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    if (silver) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, kSilver);
        f->setPalette(p);
    }
    return f;
}

// Sunken and not selectable: a caption panel shows text and takes no clicks into it.
QLabel *makeCaptionPanel(QWidget *parent, const char *name, const QString &text, bool silver)
{
    auto *l = makeLabel(parent, name, text);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    if (silver) {
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, kSilver);
        l->setPalette(p);
    }
    return l;
}

// No focus, so a click on the picture leaves keyboard focus on whatever field held it.
QToolButton *makePictureButton(QWidget *parent, const char *name, zor::Picture pic)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(zor::pictureIcon(pic));
    b->setIconSize(zor::pictureSize(pic));
    return b;
}

} // namespace

// Memo lines and beeps of the configuration operations.
class TForm1::MemEffects : public Effects
{
public:
    // Holds a reference to the window that owns it through m_effects, so it is destroyed with the
    // window.
    explicit MemEffects(TForm1 &w) : m_w(w) {}
    void beep() override { zor::desktop().beep(); }
    void appendMem(const QString &line) override { m_w.appendMem(line); }
    // Clears the memo directly rather than through appendMem.
    void clearMem() override { m_w.Mem->clear(); }

private:
    TForm1 &m_w;
};

TForm1::TForm1(zor::Scheduler &scheduler, zor::link::Link &link, QWidget *parent)
    : QMainWindow(parent), m_scheduler(scheduler), m_link(link),
      m_effects(std::make_unique<MemEffects>(*this))
{
    setObjectName(QStringLiteral("Form1"));
    // Each callback goes through guarded, like the connected handlers.
    m_starttimer = scheduler.createTimer(200, [this] { zor::guarded([this] { starttimerTimer(); }); });
    m_powerontimer = scheduler.createTimer(500, [this] { zor::guarded([this] { powerontimerTimer(); }); });
    m_Timer2 = scheduler.createTimer(400, [this] { zor::guarded([this] { Timer2Timer(); }); });
    m_Timer3 = scheduler.createTimer(600, [this] { zor::guarded([this] { Timer3Timer(); }); });

    // Order matters: controls must exist before the menu and handlers refer to them. writeControls
    // shows the default record before FormCreate loads "initdig.txt" or starts the first-run
    // timer.
    buildControls();
    // The tooltip names the device for the link's port number as it stands here, before FormCreate
    // sets it to 1.
    ComInfo->setToolTip(m_link.port().deviceName(m_link.PortNumber));
    buildMenu();
    connectHandlers();
    setupHelpMap();
    writeControls();
    zor::guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::buildControls()
{
    // Fixed start size and place. The 8-point sans-serif font is inherited by every child created
    // below.
    resize(600, 475);
    move(52, 41);
    setWindowIcon(zor::pictureIcon(zor::Picture::AppIcon));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColour);
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    setFont(f);

    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(16, 8, 16, 6);
    outer->setSpacing(7);

    // Top row: file and port.
    auto *top = new QHBoxLayout;
    FileInfo = makeCaptionPanel(central, "FileInfo", QStringLiteral("FileInfo"), false);
    FileInfo->setMinimumWidth(120);
    // Ignored width, so a long file path cannot widen the window; it is cut instead.
    FileInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ComInfo = makeCaptionPanel(central, "ComInfo", QStringLiteral("COM1"), false);
    ComInfo->setAlignment(Qt::AlignCenter);
    ComInfo->setMinimumWidth(57);
    top->addWidget(FileInfo, 1);
    top->addWidget(ComInfo);
    outer->addLayout(top);

    auto *body = new QHBoxLayout;
    body->setSpacing(15);
    outer->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    left->setSpacing(15);
    auto *right = new QVBoxLayout;
    right->setSpacing(15);
    body->addLayout(left, 0);
    body->addLayout(right, 1);

    // Panel1: the four configuration groups.
    // No focus policy, so that clicking the buttons inside takes the focus from no field; the
    // load still hands it the focus explicitly.
    Panel1 = makePanel(central, "Panel1", true);
    auto *p1 = new QGridLayout(Panel1);
    p1->setContentsMargins(8, 8, 8, 8);
    p1->setSpacing(6);
    left->addWidget(Panel1);

    RangeBox = new QGroupBox(T(60), Panel1);
    RangeBox->setObjectName(QStringLiteral("RangeBox"));
    auto *rl = new QVBoxLayout(RangeBox);
    Typ = makeLabel(RangeBox, "Typ", T(63));
    SelectRange = new QComboBox(RangeBox);
    SelectRange->setObjectName(QStringLiteral("SelectRange"));
    // Items are added in table order, so the combo index equals the record's rangeIndex.
    for (const auto &row : cfg::RangeTable())
        SelectRange->addItem(row.itemText);
    // No item shown until writeControls sets the record's index.
    SelectRange->setCurrentIndex(-1);
    SelectRange->setFocusPolicy(Qt::ClickFocus); // not in the tab order
    rl->addWidget(Typ);
    rl->addWidget(SelectRange);
    p1->addWidget(RangeBox, 0, 0);

    PunktBox = new QGroupBox(T(66), Panel1);
    PunktBox->setObjectName(QStringLiteral("PunktBox"));
    auto *pl = new QVBoxLayout(PunktBox);
    auto *digits = new QWidget(PunktBox);
    const QSize dsz = zor::pictureSize(zor::Picture::Digits8888);
    Image2 = makeLabel(digits, "Image2", QString());
    Image2->setPixmap(zor::pictureIcon(zor::Picture::Digits8888).pixmap(dsz));
    Image2->setGeometry(0, 0, dsz.width(), dsz.height());
    ohnelabel = makeLabel(PunktBox, "ohnelabel", T(69));
    const char *dpNames[5] = {"DP0", "DP1", "DP2", "DP3", "DP4"};
    for (int n = 0; n < 5; ++n) {
        // DP[0], for no decimal point, sits beside its label; DP[1] … DP[4] are placed by hand
        // under the digits picture.
        DP[n] = new QRadioButton(n == 0 ? static_cast<QWidget *>(PunktBox) : digits);
        DP[n]->setObjectName(QLatin1String(dpNames[n]));
    }
    const int ind = DP[1]->sizeHint().width();
    for (int n = 1; n <= 4; ++n) {
        // Each indicator is centred on its digit gap. With a gap at x = 40 and a 14-pixel
        // indicator, its left edge is 33.
        DP[n]->setGeometry(zor::digitGapX(n) - ind / 2, dsz.height() + 1, ind,
                           DP[n]->sizeHint().height());
    }
    // Wide enough for both the picture and DP[4]'s right edge, and tall enough for the picture, a
    // 1-pixel gap and the indicators.
    digits->setFixedSize(std::max(dsz.width(), zor::digitGapX(4) + ind / 2 + 1),
                         dsz.height() + 1 + DP[1]->sizeHint().height());
    auto *dp0row = new QHBoxLayout;
    dp0row->addStretch(1);
    dp0row->addWidget(ohnelabel);
    dp0row->addWidget(DP[0]);
    pl->addLayout(dp0row);
    pl->addWidget(digits, 0, Qt::AlignHCenter);
    p1->addWidget(PunktBox, 0, 1);

    auto makeField = [](QWidget *parent, const char *name, MaskEdit::Mask m, const QString &t) {
        // Every field has the same width, cfg::kFieldWidth, which padField aligns to.
        auto *e = new MaskEdit(m, cfg::kFieldWidth, parent);
        e->setObjectName(QLatin1String(name));
        e->setEditText(t);
        return e;
    };

    GrenzkontaktBox = new QGroupBox(T(72), Panel1);
    GrenzkontaktBox->setObjectName(QStringLiteral("GrenzkontaktBox"));
    auto *gl = new QHBoxLayout(GrenzkontaktBox);
    artlabel = makeLabel(GrenzkontaktBox, "artlabel", T(78));
    Grenzwertart = makePictureButton(GrenzkontaktBox, "Grenzwertart", zor::Picture::ModeInitial);
    Grenzwertart->setMinimumSize(46, 24);
    Label12 = makeLabel(GrenzkontaktBox, "Label12", QStringLiteral("ON:"));
    RelaisOn = makeField(GrenzkontaktBox, "RelaisOn", MaskEdit::Mask::SignedDigits, QStringLiteral(" 2000"));
    Label15 = makeLabel(GrenzkontaktBox, "Label15", QStringLiteral("OFF:"));
    RelaisOff = makeField(GrenzkontaktBox, "RelaisOff", MaskEdit::Mask::SignedDigits, QStringLiteral(" 2000"));
    gl->addWidget(artlabel);
    gl->addWidget(Grenzwertart);
    gl->addStretch(1);
    gl->addWidget(Label12);
    gl->addWidget(RelaisOn);
    gl->addSpacing(6);
    gl->addWidget(Label15);
    gl->addWidget(RelaisOff);
    p1->addWidget(GrenzkontaktBox, 1, 0, 1, 2);

    Skalierbox = new QGroupBox(T(75), Panel1);
    Skalierbox->setObjectName(QStringLiteral("Skalierbox"));
    auto *sl = new QGridLayout(Skalierbox);
    sl->setVerticalSpacing(4);
    anzeigelabel = makeLabel(Skalierbox, "anzeigelabel", T(81));
    polaritaet = new QToolButton(Skalierbox);
    polaritaet->setObjectName(QStringLiteral("polaritaet"));
    polaritaet->setAutoRaise(true);
    polaritaet->setFocusPolicy(Qt::NoFocus);
    {
        QFont pf(QStringLiteral("Arial"));
        pf.setBold(true);
        pf.setPointSize(10);
        polaritaet->setFont(pf);
        QPalette pp = polaritaet->palette();
        pp.setColor(QPalette::ButtonText, Qt::red);
        polaritaet->setPalette(pp);
    }
    polaritaet->setMinimumWidth(49);
    Label1 = makeLabel(Skalierbox, "Label1", T(84));
    Label2 = makeLabel(Skalierbox, "Label2", T(87));
    Label3 = makeLabel(Skalierbox, "Label3", QStringLiteral("(1)"));
    Label11 = makeLabel(Skalierbox, "Label11", QStringLiteral("(2)"));
    Skalin1 = makeField(Skalierbox, "Skalin1", MaskEdit::Mask::AnyChar, QStringLiteral("    0"));
    Skalout1 = makeField(Skalierbox, "Skalout1", MaskEdit::Mask::SignedDigits, QStringLiteral("    0"));
    Skalin2 = makeField(Skalierbox, "Skalin2", MaskEdit::Mask::AnyChar, QStringLiteral("   20"));
    Skalout2 = makeField(Skalierbox, "Skalout2", MaskEdit::Mask::SignedDigits, QStringLiteral(" 2000"));
    Einheit1 = makeLabel(Skalierbox, "Einheit1", QStringLiteral("mA"));
    Einheit2 = makeLabel(Skalierbox, "Einheit2", QStringLiteral("mA"));
    Label5 = makeLabel(Skalierbox, "Label5", T(90));
    Label6 = makeLabel(Skalierbox, "Label6", T(90));
    auto *polRow = new QHBoxLayout;
    polRow->addStretch(1);
    polRow->addWidget(anzeigelabel);
    polRow->addWidget(polaritaet);
    sl->addLayout(polRow, 0, 0, 1, 6);
    sl->addWidget(Label1, 1, 1, 1, 2);
    sl->addWidget(Label2, 1, 4);
    sl->addWidget(Label3, 2, 0);
    sl->addWidget(Skalin1, 2, 1);
    sl->addWidget(Einheit1, 2, 2);
    sl->addWidget(Label5, 2, 3, Qt::AlignCenter);
    sl->addWidget(Skalout1, 2, 4);
    sl->addWidget(Label11, 3, 0);
    sl->addWidget(Skalin2, 3, 1);
    sl->addWidget(Einheit2, 3, 2);
    sl->addWidget(Label6, 3, 3, Qt::AlignCenter);
    sl->addWidget(Skalout2, 3, 4);
    sl->setColumnStretch(3, 1);
    p1->addWidget(Skalierbox, 2, 0, 1, 2);

    // Panel2: the test of the configuration.
    Panel2 = makePanel(central, "Panel2", true);
    auto *t2 = new QGridLayout(Panel2);
    t2->setContentsMargins(8, 6, 8, 6);
    t2->setVerticalSpacing(3);
    Label8 = makeLabel(Panel2, "Label8", T(93));
    {
        QFont bf = Label8->font();
        bf.setBold(true);
        Label8->setFont(bf);
    }
    Label7 = makeLabel(Panel2, "Label7", T(84));
    Label9 = makeLabel(Panel2, "Label9", T(87));
    Label10 = makeLabel(Panel2, "Label10", T(90));
    Testin1 = makeField(Panel2, "Testin1", MaskEdit::Mask::AnyChar, QStringLiteral("   20"));
    Einheit3 = makeLabel(Panel2, "Einheit3", QStringLiteral("mA"));
    // The test output has its own width and is read-only with no focus: it only shows
    // m_rec.testout.
    Testout1 = new MaskEdit(MaskEdit::Mask::AnyChar, cfg::kTestoutWidth, Panel2);
    Testout1->setObjectName(QStringLiteral("Testout1"));
    Testout1->setReadOnly(true);
    Testout1->setFocusPolicy(Qt::NoFocus);
    {
        QFont tf = Testout1->font();
        tf.setBold(true);
        Testout1->setFont(tf);
        QPalette tp = Testout1->palette();
        tp.setColor(QPalette::Text, Qt::red);
        Testout1->setPalette(tp);
    }
    kontaktbild = makePictureButton(Panel2, "kontaktbild", zor::Picture::ContactOff);
    kontaktbild->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    t2->addWidget(Label8, 0, 0, 1, 6, Qt::AlignHCenter);
    t2->addWidget(Label7, 1, 0, 1, 2);
    t2->addWidget(Label9, 1, 3);
    t2->addWidget(Testin1, 2, 0);
    t2->addWidget(Einheit3, 2, 1);
    t2->addWidget(Label10, 2, 2, Qt::AlignCenter);
    t2->addWidget(Testout1, 2, 3);
    t2->addWidget(kontaktbild, 1, 4, 2, 1, Qt::AlignCenter);
    t2->setColumnStretch(2, 1);
    left->addWidget(Panel2);
    left->addStretch(1);

    // Right column: logo, switches, messages, task buttons.
    Panel4 = makePanel(central, "Panel4", false);
    auto *l4 = new QVBoxLayout(Panel4);
    l4->setContentsMargins(4, 4, 4, 4);
    Image1 = makeLabel(Panel4, "Image1", QString());
    const QSize logo = zor::pictureSize(zor::Picture::Logo);
    Image1->setPixmap(zor::pictureIcon(zor::Picture::Logo).pixmap(logo));
    Image1->setToolTip(QString(zor::kMakerWebAddress));
    Image1->setAlignment(Qt::AlignCenter);
    l4->addWidget(Image1, 0, Qt::AlignCenter);
    auto *logoRow = new QHBoxLayout;
    logoRow->addStretch(1);
    logoRow->addWidget(Panel4);
    logoRow->addStretch(1);
    right->addLayout(logoRow);

    // The hidden mirror of m_dateimem. Each place that changes m_dateimem also sets this text,
    // joined with newlines.
    dateimem = new QPlainTextEdit(Panel4);
    dateimem->setObjectName(QStringLiteral("dateimem"));
    dateimem->setPlainText(QStringLiteral("dateim\nem"));
    dateimem->hide(); // the settings line buffer; never seen

    auto *switches = new QHBoxLayout;
    Panel3 = makePanel(central, "Panel3", false);
    auto *l3 = new QHBoxLayout(Panel3);
    switchpower = new QCheckBox(T(96), Panel3);
    switchpower->setObjectName(QStringLiteral("switchpower"));
    // Both switches start checked, matching a first run with power and signal on.
    switchpower->setChecked(true);
    switchpower->setFocusPolicy(Qt::ClickFocus);
    l3->addWidget(switchpower);
    Panel5 = makePanel(central, "Panel5", false);
    auto *l5 = new QHBoxLayout(Panel5);
    switchsignal = new QCheckBox(T(99), Panel5);
    switchsignal->setObjectName(QStringLiteral("switchsignal"));
    switchsignal->setChecked(true);
    switchsignal->setFocusPolicy(Qt::ClickFocus);
    l5->addWidget(switchsignal);
    switches->addWidget(Panel3, 1);
    switches->addWidget(Panel5, 1);
    right->addLayout(switches);

    Message = makePanel(central, "Message", true);
    auto *lm = new QVBoxLayout(Message);
    lm->setContentsMargins(3, 3, 3, 3);
    Mem = new QPlainTextEdit(Message);
    Mem->setObjectName(QStringLiteral("Mem"));
    Mem->setReadOnly(true);
    Mem->setFocusPolicy(Qt::ClickFocus);
    Mem->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Mem->setMinimumHeight(80);
    lm->addWidget(Mem);
    right->addWidget(Message, 1);

    auto makeButton = [central](const char *name, int entry, bool bold) {
        auto *b = new QPushButton(T(entry), central);
        b->setObjectName(QLatin1String(name));
        if (bold) {
            QFont bf = b->font();
            bf.setBold(true);
            b->setFont(bf);
        }
        return b;
    };
    Readbutt = makeButton("Readbutt", 102, false);
    Skalbutt = makeButton("Skalbutt", 105, true);
    KalParButt = makeButton("KalParButt", 108, false);
    right->addWidget(Readbutt);
    right->addWidget(Skalbutt);
    right->addWidget(KalParButt);

    HelpPanel = makeCaptionPanel(central, "HelpPanel", QString(), true);
    HelpPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The longest help texts outgrow a narrow window: they wrap onto a second line, which is
    // always reserved so that the window does not jump.
    HelpPanel->setWordWrap(true);
    HelpPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Two text lines plus 6 pixels for the frame, fixed, so a wrapped help text does not change
    // the layout.
    HelpPanel->setFixedHeight(HelpPanel->fontMetrics().lineSpacing() * 2 + 6);
    outer->addWidget(HelpPanel);

    // Picture stores: invisible, their pictures are copied into Grenzwertart and kontaktbild.
    gwnorm = makePictureButton(central, "gwnorm", zor::Picture::ModeNorm);
    gwinv = makePictureButton(central, "gwinv", zor::Picture::ModeInv);
    gwno = makePictureButton(central, "gwno", zor::Picture::ModeNo);
    kontaktoffbild = makePictureButton(central, "kontaktoffbild", zor::Picture::ContactOff);
    kontaktonbild = makePictureButton(central, "kontaktonbild", zor::Picture::ContactOn);
    kontaktnobild = makePictureButton(central, "kontaktnobild", zor::Picture::ContactNotUsed);
    // They stay hidden; writeControls copies their icons into Grenzwertart and kontaktbild.
    for (QToolButton *b : {gwnorm, gwinv, gwno, kontaktoffbild, kontaktonbild, kontaktnobild})
        b->hide();

    // Tab order as designed: the fields, then the task buttons.
    setTabOrder(RelaisOn, RelaisOff);
    setTabOrder(RelaisOff, Skalin1);
    setTabOrder(Skalin1, Skalout1);
    setTabOrder(Skalout1, Skalin2);
    setTabOrder(Skalin2, Skalout2);
    setTabOrder(Skalout2, Testin1);
    setTabOrder(Testin1, Readbutt);
    setTabOrder(Readbutt, Skalbutt);
    setTabOrder(Skalbutt, KalParButt);
}

void TForm1::buildMenu()
{
    QMenuBar *bar = menuBar();
    // The object name is what ApplyLanguage looks up to caption the action.
    auto action = [this](QMenu *menu, const char *name, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    Datei1 = bar->addMenu(T(3));
    Datei1->setObjectName(QStringLiteral("Datei1"));
    Laden1 = action(Datei1, "Laden1", T(15));
    Speichern1 = action(Datei1, "Speichern1", T(18));
    Datei1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Quit1 = action(Datei1, "Quit1", T(21));

    Kommunikation1 = bar->addMenu(T(6));
    Kommunikation1->setObjectName(QStringLiteral("Kommunikation1"));
    MenueAuslesen = action(Kommunikation1, "MenueAuslesen", T(24));
    MenueParametrieren = action(Kommunikation1, "MenueParametrieren", T(27));
    MenueKalPar = action(Kommunikation1, "MenueKalPar", T(30));
    Kommunikation1->addSeparator()->setObjectName(QStringLiteral("xxx1"));
    CommPortSetup1 = Kommunikation1->addMenu(QStringLiteral("&COM-Port Setup"));
    CommPortSetup1->setObjectName(QStringLiteral("CommPortSetup1"));
    comGroup = new QActionGroup(this);
    // Exclusive, so checking one COM item unchecks the others.
    comGroup->setExclusive(true);
    // The action names COM11 … COM41 carry the captions; their texts read COM1 … COM4, and COM[i]
    // stands for port i + 1.
    const char *comNames[4] = {"COM11", "COM21", "COM31", "COM41"};
    for (int i = 0; i < 4; ++i) {
        COM[i] = action(CommPortSetup1, comNames[i], QStringLiteral("COM%1").arg(i + 1));
        COM[i]->setCheckable(true);
        comGroup->addAction(COM[i]);
    }
    COM[0]->setChecked(true);

    // N4 and N3 are blank actions with no handler, spacing MLanguage away from its neighbours in
    // the bar.
    N4 = bar->addAction(QStringLiteral("   "));
    N4->setObjectName(QStringLiteral("N4"));
    MLanguage = bar->addAction(T(9));
    MLanguage->setObjectName(QStringLiteral("MLanguage"));
    N3 = bar->addAction(QStringLiteral("      "));
    N3->setObjectName(QStringLiteral("N3"));

    Hilfe1 = bar->addMenu(T(12));
    Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    Hilfe2 = action(Hilfe1, "Hilfe2", T(36));
    Hilfe1->addSeparator()->setObjectName(QStringLiteral("N2"));
    About1 = action(Hilfe1, "About1", T(39));
}

void TForm1::connectHandlers()
{
    using zor::guarded;
    // handler is a member-function pointer, called on this inside guarded, so every signal wired
    // here runs guarded.
    auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(Quit1, &QAction::triggered, &TForm1::Quit1Click);
    on(Laden1, &QAction::triggered, &TForm1::Laden1Click);
    on(Speichern1, &QAction::triggered, &TForm1::Speichern1Click);
    // Runs on aboutToShow, so the ports are probed afresh each time the menu opens.
    on(Kommunikation1, &QMenu::aboutToShow, &TForm1::Kommunikation1Click);
    on(Readbutt, &QPushButton::clicked, &TForm1::ReadbuttClick);
    on(MenueAuslesen, &QAction::triggered, &TForm1::ReadbuttClick);
    on(Skalbutt, &QPushButton::clicked, &TForm1::SkalbuttClick);
    on(MenueParametrieren, &QAction::triggered, &TForm1::SkalbuttClick);
    on(KalParButt, &QPushButton::clicked, &TForm1::KalParButtClick);
    on(MenueKalPar, &QAction::triggered, &TForm1::KalParButtClick);
    on(MLanguage, &QAction::triggered, &TForm1::MLanguageClick);
    on(Hilfe2, &QAction::triggered, &TForm1::Hilfe2Click);
    on(About1, &QAction::triggered, &TForm1::About1Click);
    on(Grenzwertart, &QToolButton::clicked, &TForm1::GrenzwertartClick);
    on(polaritaet, &QToolButton::clicked, &TForm1::polaritaetClick);
    // toggled also fires for a setChecked that changes the box, which setSwitchChecked relies on.
    on(switchpower, &QCheckBox::toggled, &TForm1::switchpowerClick);
    on(switchsignal, &QCheckBox::toggled, &TForm1::switchsignalClick);
    // Enter in Testin1 runs the same handling as leaving it.
    on(Testin1, &MaskEdit::enterPressed, &TForm1::Testin1KeyPress);
    // activated is emitted only for a user's choice, so setCurrentIndex in writeControls does not
    // run SelectRangeChange again.
    connect(SelectRange, &QComboBox::activated, this,
            [this](int i) { guarded([this, i] { SelectRangeChange(i); }); });
    for (int n = 0; n < 5; ++n)
        connect(DP[n], &QRadioButton::clicked, this, [this, n] { guarded([this, n] { DPClick(n); }); });
    for (int n = 0; n < 4; ++n)
        connect(COM[n], &QAction::triggered, this, [this, n] { guarded([this, n] { COMClick(n + 1); }); });
    // The index i is what FieldExit maps to cfg::Field, so this order must match its table;
    // Testin1 is 4.
    const MaskEdit *fields[7] = {Skalin1, Skalin2, Skalout1, Skalout2, Testin1, RelaisOn, RelaisOff};
    for (int i = 0; i < 7; ++i)
        connect(fields[i], &MaskEdit::exited, this, [this, i] { guarded([this, i] { FieldExit(i); }); });
}

void TForm1::setupHelpMap()
{
    // fixed(e) makes a function that always gives e; -1 empties the bar, as setHelp shows.
    auto fixed = [](int entry) { return [entry] { return entry; }; };
    const auto empty = fixed(-1);
    // FormMouseMove, SkalierboxMouseMove: the background and these elements empty the bar.
    for (QObject *o : std::initializer_list<QObject *>{centralWidget(), Panel2, Label7, Label9,
                                                        Label10, Image1, Skalierbox, GrenzkontaktBox})
        m_helpMove.insert(o, empty);
    for (QObject *o : std::initializer_list<QObject *>{RangeBox, Typ})
        m_helpMove.insert(o, fixed(123));
    m_helpMove.insert(PunktBox, fixed(126));
    m_helpMove.insert(Image2, fixed(126));
    // The digits container has no name, so mouse moves over it would climb to PunktBox; it also
    // gets the decimal-point text directly.
    m_helpMove.insert(Image2->parentWidget(), fixed(126));
    for (QRadioButton *b : DP)
        m_helpMove.insert(b, fixed(126));
    const std::pair<QObject *, int> moves[] = {
        {Skalin1, 153},  {Skalin2, 156},    {Skalout1, 159},   {Skalout2, 162},
        {Mem, 165},      {Testin1, 168},    {Testout1, 180},   {FileInfo, 120},
        {ComInfo, 186},  {Readbutt, 243},   {Skalbutt, 174},   {KalParButt, 177},
        {switchpower, 252}, {switchsignal, 255}, {RelaisOn, 204}, {RelaisOff, 207},
        {kontaktbild, 240}};
    for (const auto &[o, entry] : moves)
        m_helpMove.insert(o, fixed(entry));
    // These two are computed at each move from m_rec, so the text follows the current polarity and
    // contact mode.
    m_helpMove.insert(polaritaet, [this] { return cfg::polaritaetHelpEntry(m_rec); });
    m_helpMove.insert(Grenzwertart, [this] { return cfg::GrenzwertartHelpEntry(m_rec); });

    // Focus help differs from move help for the thresholds (198/201 against 204/207). The filter
    // on each of these widgets sees their FocusIn.
    const std::pair<QObject *, int> focus[] = {
        {Skalin1, 153}, {Skalin2, 156}, {Skalout1, 159}, {Skalout2, 162}, {Testin1, 168},
        {RelaisOn, 198}, {RelaisOff, 201}, {Readbutt, 243}, {Skalbutt, 174}, {KalParButt, 177}};
    for (const auto &[o, entry] : focus) {
        m_helpFocus.insert(o, entry);
        o->installEventFilter(this);
    }
    // Mouse moves without a button reach only application-wide filters.
    qApp->installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *e)
{
    // Focus on a widget without an entry leaves the bar as it is.
    if (e->type() == QEvent::FocusIn) {
        auto it = m_helpFocus.constFind(watched);
        if (it != m_helpFocus.constEnd())
            setHelp(*it);
    } else if (e->type() == QEvent::MouseButtonDblClick && watched == Image1) {
        zor::guarded([this] { Image1DblClick(); });
        // Returning true consumes the double click, so the logo gets no other handling of it.
        return true;
    } else if (e->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // The application-wide filter also sees events of other windows, such as dialogs; only
        // this window's moves change the bar.
        if (w->window() == this) {
            // Qt's inner parts (viewports, scroll bars) belong to their element.
            while (w && w != this &&
                   (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) &&
                   !m_helpMove.contains(w))
                w = w->parentWidget();
            auto it = m_helpMove.constFind(w);
            if (it != m_helpMove.constEnd())
                setHelp((*it)());
        }
    }
    // Every event goes on to the base class except the logo's double click.
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::setHelp(int entry)
{
    // 0 keeps the bar, a negative entry empties it and a positive entry shows that text.
    if (entry == 0)
        return; // a state that matches no help text leaves the bar as it is
    HelpPanel->setText(entry < 0 ? QString() : T(entry));
}

QString TForm1::helpText() const { return HelpPanel->text(); }

// ---- the record and the controls -------------------------------------------------------------

void TForm1::readControls()
{
    // Only what the controls hold is read. Mode, polarity, pictures, unit and test output live
    // only in m_rec and are never taken from the widgets.
    m_rec.skalin1 = Skalin1->editText();
    m_rec.skalout1 = Skalout1->editText();
    m_rec.skalin2 = Skalin2->editText();
    m_rec.skalout2 = Skalout2->editText();
    m_rec.relaisOn = RelaisOn->editText();
    m_rec.relaisOff = RelaisOff->editText();
    m_rec.testin1 = Testin1->editText();
    // A combo with no item shown gives -1 here.
    m_rec.rangeIndex = SelectRange->currentIndex();
    for (int n = 0; n < 5; ++n)
        m_rec.dp[n] = DP[n]->isChecked();
}

void TForm1::writeControls()
{
    Skalin1->setEditText(m_rec.skalin1);
    Skalout1->setEditText(m_rec.skalout1);
    Skalin2->setEditText(m_rec.skalin2);
    Skalout2->setEditText(m_rec.skalout2);
    RelaisOn->setEditText(m_rec.relaisOn);
    RelaisOff->setEditText(m_rec.relaisOff);
    Testin1->setEditText(m_rec.testin1);
    Testout1->setEditText(m_rec.testout);
    SelectRange->setCurrentIndex(m_rec.rangeIndex);
    // Auto-exclusive buttons refuse to uncheck the checked one, so exclusivity is off while the
    // five states are set, which lets a record with no dp checked show as such.
    for (int n = 0; n < 5; ++n) {
        DP[n]->setAutoExclusive(false);
        DP[n]->setChecked(m_rec.dp[n]);
    }
    for (QRadioButton *b : DP)
        b->setAutoExclusive(true);
    polaritaet->setText(cfg::polarityCaption(m_rec));
    for (QLabel *l : {Einheit1, Einheit2, Einheit3})
        l->setText(m_rec.unitLabel);
    QToolButton *mode = nullptr;
    // The initial picture has its own icon; the other modes copy from the hidden store buttons.
    switch (m_rec.modePicture) {
    case cfg::ModePicture::Initial:
        Grenzwertart->setIcon(zor::pictureIcon(zor::Picture::ModeInitial));
        break;
    case cfg::ModePicture::Norm: mode = gwnorm; break;
    case cfg::ModePicture::Inv: mode = gwinv; break;
    case cfg::ModePicture::No: mode = gwno; break;
    }
    if (mode)
        Grenzwertart->setIcon(mode->icon());
    // Any contact picture other than On or NotUsed shows the off picture.
    QToolButton *contact = m_rec.contactPicture == cfg::ContactPicture::On ? kontaktonbild
                           : m_rec.contactPicture == cfg::ContactPicture::NotUsed ? kontaktnobild
                                                                                  : kontaktoffbild;
    kontaktbild->setIcon(contact->icon());
}

zor::config::Record &TForm1::record()
{
    // Reads the controls first so the caller gets the values shown now. recordDecoded writes the
    // record back to the controls.
    readControls();
    return m_rec;
}

zor::config::Effects &TForm1::effects() { return *m_effects; }

void TForm1::recordDecoded() { writeControls(); }

bool TForm1::switchpowerChecked() const { return switchpower->isChecked(); }
bool TForm1::switchsignalChecked() const { return switchsignal->isChecked(); }
void TForm1::startPowerontimer() { m_powerontimer->start(); }
void TForm1::startTimer2() { m_Timer2->start(); }
void TForm1::startTimer3() { m_Timer3->start(); }
void TForm1::disableSwitchpower() { switchpower->setEnabled(false); }
void TForm1::disableSwitchsignal() { switchsignal->setEnabled(false); }

void TForm1::onRecord(const std::function<void(Record &, Effects &)> &op)
{
    // Reads before and writes after, so the operation works on what the user sees and the user
    // sees its result.
    readControls();
    try {
        op(m_rec, *m_effects);
    } catch (...) {
        // On a throw, whatever the operation had changed so far is still shown before the
        // exception goes on.
        writeControls();
        throw;
    }
    writeControls();
}

void TForm1::showPortName()
{
    ComInfo->setText(m_link.PortName);
    // The tooltip gives the device behind the port number, the text only the name.
    ComInfo->setToolTip(m_link.port().deviceName(m_link.PortNumber));
}

void TForm1::appendMem(const QString &line) { Mem->appendPlainText(line); }

QStringList TForm1::memLines() const
{
    const QString t = Mem->toPlainText();
    // An empty memo gives no lines rather than one empty line.
    return t.isEmpty() && Mem->document()->blockCount() <= 1 ? QStringList() : t.split(QLatin1Char('\n'));
}

zor::OneShotTimer &TForm1::timer(const char *name)
{
    // An unknown name gives Timer3.
    const QByteArray n(name);
    if (n == "starttimer")
        return *m_starttimer;
    if (n == "powerontimer")
        return *m_powerontimer;
    if (n == "Timer2")
        return *m_Timer2;
    return *m_Timer3;
}

// ---- lifecycle ------------------------------------------------------------------------------

void TForm1::FormCreate()
{
    zor::FillTextTable();
    m_link.PortNumber = 1;
    // A relative name, so the file is looked for in the working directory.
    if (QFileInfo::exists(zor::settings::kInitFileName)) {
        // A read or apply error throws out of FormCreate before the range step, leaving the
        // defaults from writeControls where the apply had not yet set values.
        m_dateimem = zor::settings::readSettingsFile(zor::settings::kInitFileName);
        dateimem->setPlainText(m_dateimem.join(QLatin1Char('\n')));
        applySettingsFromLines(m_dateimem);
        onRecord([](Record &r, Effects &) { cfg::ApplyInputRange(r); });
        showPortName();
        onRecord([this](Record &r, Effects &fx) {
            // Index 7 is the Skalin2 line. It is set again after the range step so the recompute
            // uses the file's Skalin2 whatever that step left in the field.
            r.skalin2 = cfg::padField(zor::settings::lineAt(m_dateimem, 7));
            cfg::RecomputeScaling(r, fx);
        });
    } else {
        // No settings file: the start timer beeps and offers the port pre-selection.
        m_starttimer->start();
    }
    // Any language above 1 falls back to 0.
    if (zor::Language > 1)
        zor::Language = 0;
    ApplyLanguage(zor::Language);
}

void TForm1::applySettingsFromLines(const QStringList &lines)
{
    // checked starts from the menu's current item. ApplySettingsLines changes it only for a known
    // port name, and the item is checked again whether or not the apply throws.
    int checked = 1;
    for (int i = 0; i < 4; ++i)
        if (COM[i]->isChecked())
            checked = i + 1;
    try {
        onRecord([&](Record &r, Effects &fx) {
            // The target binds references to the link's fields and zor::Language, so the apply
            // writes them directly.
            zor::settings::SettingsTarget t{r, m_link.PortName, m_link.PortNumber, m_link.PowerOn,
                                         m_link.SignalOn, zor::Language, checked};
            zor::settings::ApplySettingsLines(t, lines, fx);
        });
    } catch (...) {
        COM[checked - 1]->setChecked(true);
        throw;
    }
    COM[checked - 1]->setChecked(true);
}

bool TForm1::event(QEvent *e)
{
    // The first activation; later ones come from runModal when our windows close.
    if (e->type() == QEvent::WindowActivate && !m_firstActivationDone) {
        // Set before FormActivate runs, so an activation raised during it does not run it a second
        // time.
        m_firstActivationDone = true;
        zor::guarded([this] { FormActivate(); });
    }
    return QMainWindow::event(e);
}

void TForm1::FormActivate()
{
    // Sends the lines, then disables both switches. Timer3 re-enables power, Timer2 signal, and
    // powerontimer sets RTS from the signal switch.
    m_link.PowerOn = switchpower->isChecked();
    m_powerontimer->start();
    m_Timer3->start();
    switchpower->setEnabled(false);
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, false);
    m_Timer2->start();
    switchsignal->setEnabled(false);
}

void TForm1::closeEvent(QCloseEvent *e)
{
    zor::guarded([this] { FormClose(); });
    e->accept();
}

void TForm1::closingSteps()
{
    onRecord([this](Record &r, Effects &) {
        // checked only fills the reference member; BuildSettingsLines does not read it.
        int checked = 1;
        zor::settings::SettingsTarget t{r, m_link.PortName, m_link.PortNumber, m_link.PowerOn,
                                     m_link.SignalOn, zor::Language, checked};
        m_dateimem = zor::settings::BuildSettingsLines(t);
    });
    dateimem->setPlainText(m_dateimem.join(QLatin1Char('\n')));
    // One beep if "initdig.txt" cannot be written; the port is closed either way.
    writeInitFile(1);
    m_link.port().close();
}

void TForm1::writeInitFile(int beepsOnFailure)
{
    // Only zor::Error is caught; it is turned into beepsOnFailure beeps.
    try {
        zor::settings::writeSettingsFile(zor::settings::kInitFileName, m_dateimem);
    } catch (const zor::Error &) {
        for (int i = 0; i < beepsOnFailure; ++i)
            zor::desktop().beep();
    }
}

void TForm1::FormClose() { closingSteps(); }

void TForm1::Quit1Click()
{
    closingSteps();
    close(); // runs FormClose, which performs the closing steps again
}

void TForm1::starttimerTimer()
{
    // Stopped first, so the one-shot timer does not fire again while the dialog runs.
    m_starttimer->stop();
    zor::desktop().beep();
    if (m_windows.comPreSelect)
        runModal(*m_windows.comPreSelect);
}

void TForm1::setModalRunner(std::function<void(QDialog &)> runner)
{
    modalRunner() = std::move(runner);
}

void TForm1::runModal(QDialog &dialog)
{
    // The test or custom runner replaces exec when set.
    if (modalRunner())
        modalRunner()(dialog);
    else
        dialog.exec();
    // Window managers re-activate us, offscreen does not; activation is ours to run.
    activateWindow();
    // FormActivate runs after every modal dialog, so the interface lines are sent again and both
    // switches are disabled until their timers end.
    zor::guarded([this] { FormActivate(); });
}

void TForm1::Kommunikation1Click()
{
    for (int n = 1; n <= 4; ++n) {
        // Any std::exception from the probe disables that port's menu item; a successful probe
        // enables it again.
        bool ok = true;
        try {
            m_link.probePort(n);
        } catch (const std::exception &) {
            ok = false;
        }
        COM[n - 1]->setEnabled(ok);
    }
}

void TForm1::ReadbuttClick()
{
    // Reading clears both flags, configuring sets only m_taskConfigure, and calibrating with
    // configuring sets both; programForm runs in each case.
    m_taskCalibrate = false;
    m_taskConfigure = false;
    if (m_windows.programForm)
        runModal(*m_windows.programForm);
}

void TForm1::SkalbuttClick()
{
    m_taskCalibrate = false;
    m_taskConfigure = true;
    if (m_windows.programForm)
        runModal(*m_windows.programForm);
}

void TForm1::KalParButtClick()
{
    m_taskCalibrate = true;
    m_taskConfigure = true;
    if (m_windows.programForm)
        runModal(*m_windows.programForm);
}

void TForm1::applyFirstRunChoice(int port)
{
    // port must be 1 … 4, since it indexes COM[port - 1].
    COM[port - 1]->setChecked(true);
    m_link.PortName = QStringLiteral("COM%1").arg(port);
    m_link.PortNumber = port;
    // The first-run defaults go through onRecord, so the fields show them at once.
    onRecord([](Record &r, Effects &fx) { cfg::ApplyFirstRunDefaults(r, fx); });
    showPortName();
    m_link.SignalOn = true;
    m_link.PowerOn = true;
}

// ---- language -------------------------------------------------------------------------------

void TForm1::ApplyLanguage(int language)
{
    // T() reads zor::Language, so it is switched for the captions and restored afterwards. A
    // caller that wants the change to stay sets zor::Language itself, as MLanguageClick does.
    const int saved = zor::Language;
    zor::Language = language;
    for (const auto &[name, entry] : zor::CaptionMap()) {
        const QString text = T(entry);
        const QLatin1String n(name);
        if (n == QLatin1String("Form1")) {
            setWindowTitle(text);
            continue;
        }
        // Only the main window's own controls: the boxes have labels of the same names.
        QWidget *controls = centralWidget();
        if (auto *menu = menuBar()->findChild<QMenu *>(n)) {
            menu->menuAction()->setText(text);
        } else if (auto *a = menuBar()->findChild<QAction *>(n)) {
            a->setText(text);
        } else if (auto *g = controls->findChild<QGroupBox *>(n)) {
            g->setTitle(text);
        } else if (auto *l = controls->findChild<QLabel *>(n)) {
            l->setText(text);
        } else if (auto *b = controls->findChild<QAbstractButton *>(n)) {
            b->setText(text);
        }
    }
    zor::Language = saved;
}

void TForm1::MLanguageClick()
{
    // Toggles between 0 and 1, then captions and posts a memo line in the new language.
    zor::Language = zor::Language == 0 ? 1 : 0;
    ApplyLanguage(zor::Language);
    Mem->clear();
    appendMem(T(135));
}

// ---- configuration --------------------------------------------------------------------------

void TForm1::ApplyInputRangeWithComInfo()
{
    // Applies the range row, then updates the port panel, which the range step leaves alone.
    onRecord([](Record &r, Effects &) { cfg::ApplyInputRange(r); });
    showPortName();
}

void TForm1::SelectRangeChange(int index)
{
    // The range handling gets the user's index and its memo lines and beeps.
    onRecord([index](Record &r, Effects &fx) { cfg::SelectRangeChange(r, index, fx); });
    showPortName();
}

void TForm1::DPClick(int button)
{
    onRecord([button](Record &r, Effects &fx) {
        // Sets the choice in the record first, so DecimalPointClick sees exactly one dp checked.
        for (int n = 0; n < 5; ++n)
            r.dp[n] = n == button;
        cfg::DecimalPointClick(r, button, fx);
    });
}

void TForm1::GrenzwertartClick()
{
    onRecord([](Record &r, Effects &fx) { cfg::GrenzwertartClick(r, fx); });
}

void TForm1::polaritaetClick()
{
    onRecord([](Record &r, Effects &fx) { cfg::polaritaetClick(r, fx); });
}

void TForm1::FieldExit(int field)
{
    // Same order as the fields array in connectHandlers.
    static const cfg::Field fields[7] = {cfg::Field::Skalin1, cfg::Field::Skalin2,
                                         cfg::Field::Skalout1, cfg::Field::Skalout2,
                                         cfg::Field::Testin1, cfg::Field::RelaisOn,
                                         cfg::Field::RelaisOff};
    onRecord([field](Record &r, Effects &fx) { cfg::FieldExit(r, fields[field], fx); });
}

// Index 4 is Testin1 in the FieldExit table.
void TForm1::Testin1KeyPress() { FieldExit(4); }

// ---- port choice and switches ---------------------------------------------------------------

void TForm1::COMClick(int n)
{
    // Sets the menu, the link's port, the lines and a memo line for the chosen port.
    COM[n - 1]->setChecked(true);
    m_link.PortName = QStringLiteral("COM%1").arg(n);
    m_link.PortNumber = n;
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, true);
    appendMem(T(183) + m_link.PortName);
    // Only the port panel follows the choice; the user's Skalin2 stays.
    showPortName();
}

void TForm1::switchpowerClick()
{
    m_link.PowerOn = switchpower->isChecked();
    // The signal is passed as on while the power changes; powerontimer later sets RTS from the
    // signal switch.
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, true, false);
    m_powerontimer->start();
    m_Timer3->start();
    // Disabled until Timer3 fires, so the power cannot be switched again at once.
    switchpower->setEnabled(false);
}

void TForm1::switchsignalClick()
{
    m_link.SignalOn = switchsignal->isChecked();
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, false);
    m_Timer2->start();
    // Disabled until Timer2 fires.
    switchsignal->setEnabled(false);
}

void TForm1::powerontimerTimer()
{
    m_powerontimer->stop();
    // RTS follows the signal switch as it stands when the timer fires.
    m_link.SignalOn = switchsignal->isChecked();
    try {
        m_link.port().setRts(m_link.SignalOn);
    } catch (const std::exception &) {
        // a closed port: nothing to report
    }
}

void TForm1::Timer2Timer()
{
    m_Timer2->stop();
    switchsignal->setEnabled(true);
}

void TForm1::Timer3Timer()
{
    m_Timer3->stop();
    switchpower->setEnabled(true);
}

void TForm1::setSwitchChecked(QCheckBox *box, bool checked)
{
    box->setChecked(checked); // a change runs the switch's click handling
}

// ---- settings files -------------------------------------------------------------------------

void TForm1::Speichern1Click()
{
    namespace sh = zor::settings;
    // Starts from the last save name, else the initial name; a cancelled dialog gives no path.
    const auto path = zor::desktop().saveFileName(sh::kSaveFilters, sh::kSettingsSuffix,
                                                  m_saveFileName.isEmpty() ? sh::kInitialDialogName
                                                                           : m_saveFileName);
    if (!path)
        return;
    if (QFileInfo::exists(*path)) {
        const QString q = zor::FormatText(189, *path);
        // Any answer but Yes, Cancel included, stops the save.
        if (zor::desktop().askYesNoCancel(q) != zor::Desktop::Answer::Yes)
            return;
    }
    // The name is kept even if a write below throws.
    m_saveFileName = *path;
    onRecord([this](Record &r, Effects &) {
        int checked = 1;
        sh::SettingsTarget t{r, m_link.PortName, m_link.PortNumber, m_link.PowerOn,
                             m_link.SignalOn, zor::Language, checked};
        m_dateimem = sh::BuildSettingsLines(t);
    });
    dateimem->setPlainText(m_dateimem.join(QLatin1Char('\n')));
    // The chosen file is written first, then "initdig.txt", so the next start loads the same
    // settings; if the first write throws, the second does not happen.
    sh::writeSettingsFile(*path, m_dateimem);
    sh::writeSettingsFile(sh::kInitFileName, m_dateimem);
    m_openFileName = *path;
    FileInfo->setText(*path);
    FileInfo->setToolTip(*path);
    appendMem(T(192));
}

void TForm1::Laden1Click()
{
    namespace sh = zor::settings;
    const auto path = zor::desktop().openFileName(sh::kOpenFilters, sh::kSettingsSuffix,
                                                  m_openFileName.isEmpty() ? sh::kInitialDialogName
                                                                           : m_openFileName);
    if (!path)
        return;
    // The read throws before any state has changed.
    m_dateimem = sh::readSettingsFile(*path);
    dateimem->setPlainText(m_dateimem.join(QLatin1Char('\n')));
    ConfigFileName = *path;
    applySettingsFromLines(m_dateimem);
    // The loaded port and switches go to the interface, then the boxes follow; a box that changes
    // fires toggled and runs its switch handling.
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, true);
    m_powerontimer->start();
    setSwitchChecked(switchpower, m_link.PowerOn);
    setSwitchChecked(switchsignal, m_link.SignalOn);
    // The same range step and Skalin2 recompute as at start-up.
    ApplyInputRangeWithComInfo();
    onRecord([this](Record &r, Effects &fx) {
        r.skalin2 = cfg::padField(sh::lineAt(m_dateimem, 7));
        cfg::RecomputeScaling(r, fx);
    });
    // The file name is shown only after the apply and recompute succeeded.
    FileInfo->setText(ConfigFileName);
    FileInfo->setToolTip(ConfigFileName);
    appendMem(T(195));
    Panel1->setFocus(Qt::OtherFocusReason);
}

// ---- help -----------------------------------------------------------------------------------

void TForm1::Hilfe2Click()
{
    // Language 0 shows the German help, any other the English.
    QDialog *box = zor::Language == 0 ? static_cast<QDialog *>(m_windows.helpDeu)
                                      : static_cast<QDialog *>(m_windows.helpEng);
    if (box)
        runModal(*box);
}

void TForm1::About1Click()
{
    if (m_windows.about)
        runModal(*m_windows.about);
}

void TForm1::Image1DblClick()
{
    zor::desktop().beep();
    zor::desktop().openUrl(QString(zor::kMakerWebAddress));
}
