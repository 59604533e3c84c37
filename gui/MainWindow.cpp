/*
 * Builds and decorates the designed main window and connects each control and menu item to its
 * handler, running every handler inside zor::guarded. It moves the configuration between the
 * controls and the record m_rec: readControls runs before the record is used, and writeControls
 * runs after it changes and emits recordChanged. It also runs modal windows, the three task
 * buttons and the caption language, where ApplyLanguage emits languageApplied for the port items,
 * the characteristic window, the history and the Qt translations to follow.
 */
#include "gui/MainWindow.h"

#include "gui/CharacteristicWindow.h"
#include "config/Contact.h"
#include "link/Link.h"
#include "link/Port.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/Scheduler.h"
#include "gui/MainWindowHistory.h"
#include "gui/MaskEdit.h"
#include "gui/Pictures.h"
#include "gui/AboutBox.h"
#include "gui/HelpBox.h"
#include "gui/QtTranslations.h"
#include "gui/AccessibleNames.h"
#include "texts/Maker.h"
#include "texts/TextTable.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>

using zor::T;
using zor::Text;
using zor::config::Effects;
using zor::config::Record;
using zor::gui::MaskEdit;
namespace cfg = zor::config;

namespace {

// Background of the main window; the panels, the message line and the help bar get kSilver
// instead.
const QColor kFormColour(193, 211, 152);
const QColor kSilver(192, 192, 192);

// A function-local static shared by every MainWindow and set through setModalRunner. While it is
// empty, runModal falls back to QDialog::exec.
std::function<void(QDialog &)> &modalRunner()
{
    static std::function<void(QDialog &)> runner;
    return runner;
}

// Without auto-fill the palette's Window colour would not be painted behind the widget.
void setBackground(QWidget *w, const QColor &colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

void setTextColour(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

void setBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// The icon size is set to the picture's own size so the button does not scale it to its default.
void setPicture(QAbstractButton *b, zor::Picture pic)
{
    b->setIcon(zor::pictureIcon(pic));
    b->setIconSize(zor::pictureSize(pic));
}

} // namespace

// Memo lines and beeps of the configuration operations.
class MainWindow::MemEffects : public Effects
{
public:
    // Holds a reference to the window that owns it through m_effects, so it lives no longer than
    // the window.
    explicit MemEffects(MainWindow &w) : m_w(w) {}
    void beep() override { zor::desktop().beep(); }
    void appendMem(const QString &line) override { m_w.appendMem(line); }
    void clearMem() override { m_w.m_ui->Mem->clear(); }

private:
    MainWindow &m_w;
};

MainWindow::MainWindow(zor::Scheduler &scheduler, zor::link::Link &link, QWidget *parent)
    : QMainWindow(parent), m_scheduler(scheduler), m_link(link), m_ui(std::make_unique<Ui::MainWindow>()),
      m_effects(std::make_unique<MemEffects>(*this))
{
    // Each timer's callback runs its handler under the guard. timer() hands these four out by the
    // names their handlers carry.
    m_starttimer = scheduler.createTimer(200, [this] { zor::guarded([this] { starttimerTimer(); }); });
    m_powerontimer = scheduler.createTimer(500, [this] { zor::guarded([this] { powerontimerTimer(); }); });
    m_Timer2 = scheduler.createTimer(400, [this] { zor::guarded([this] { Timer2Timer(); }); });
    m_Timer3 = scheduler.createTimer(600, [this] { zor::guarded([this] { Timer3Timer(); }); });

    // setupUi must run before any widget of m_ui is read below.
    m_ui->setupUi(this);
    const Ui::MainWindow &ui = *m_ui;
    // The arrays let handlers take an index: DPClick gets 0 to 4, and COMClick gets the port index
    // plus one, 1 to 4.
    m_dp[0] = ui.DP0, m_dp[1] = ui.DP1, m_dp[2] = ui.DP2, m_dp[3] = ui.DP3, m_dp[4] = ui.DP4;
    m_com[0] = ui.COM11, m_com[1] = ui.COM21, m_com[2] = ui.COM31, m_com[3] = ui.COM41;
    decorate();
    finishMenu();
    showRecentFiles();
    setAcceptDrops(true);
    ui.CommPortSetup1->setToolTipsVisible(true);
    showPortTips(zor::Language);
    m_characteristic = new zor::gui::CharacteristicWindow(this);
    connectHandlers();
    setupHelpMap();
    // Shows the default-constructed record and emits recordChanged before FormCreate runs. This
    // needs decorate to have set the pictures that writeControls copies.
    writeControls();
    // Runs last, when controls, handlers and the help map are all in place.
    zor::guarded([this] { FormCreate(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::decorate()
{
    const Ui::MainWindow &ui = *m_ui;
    move(52, 41); // the form loader sets only the size
    setWindowIcon(zor::pictureIcon(zor::Picture::AppIcon));
    setBackground(this, kFormColour);
    // The style hint gives a sans-serif fallback where that font is not installed.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    setFont(f);

    for (QWidget *w : std::initializer_list<QWidget *>{ui.Panel1, ui.Panel2, ui.Message, ui.HelpPanel})
        setBackground(w, kSilver);

    // The digit picture with DP1 … DP4 under its gaps, DP0 beside "ohne".
    const QSize dsz = zor::pictureSize(zor::Picture::Digits8888);
    ui.Image2->setPixmap(zor::pictureIcon(zor::Picture::Digits8888).pixmap(dsz));
    ui.Image2->setGeometry(0, 0, dsz.width(), dsz.height());
    // ind is the width of a decimal-point button. Each DPn is centred on the x of digit gap n by
    // taking half of ind off and sits one pixel below the picture. For example, with ind 20 and a
    // gap at x 40, the button spans x 30 to 50.
    const int ind = ui.DP1->sizeHint().width();
    for (int n = 1; n <= 4; ++n)
        m_dp[n]->setGeometry(zor::digitGapX(n) - ind / 2, dsz.height() + 1, ind,
                             m_dp[n]->sizeHint().height());
    // The width is the larger of the picture's width and the right edge of DP4 plus one pixel, so
    // a last button that reaches past the picture is not cut off.
    ui.digits->setFixedSize(std::max(dsz.width(), zor::digitGapX(4) + ind / 2 + 1),
                            dsz.height() + 1 + ui.DP1->sizeHint().height());

    setPicture(ui.Grenzwertart, zor::Picture::ModeInitial);
    QFont pf(QStringLiteral("Arial"));
    pf.setBold(true);
    pf.setPointSize(10);
    ui.polaritaet->setFont(pf);
    setTextColour(ui.polaritaet, QPalette::ButtonText, Qt::red);

    setBold(ui.Testout1);
    setTextColour(ui.Testout1, QPalette::Text, Qt::red);
    setPicture(ui.kontaktbild, zor::Picture::ContactOff);

    const QSize logo = zor::pictureSize(zor::Picture::Logo);
    ui.Image1->setPixmap(zor::pictureIcon(zor::Picture::Logo).pixmap(logo));
    ui.Image1->setToolTip(QString(zor::kMakerWebAddress));

    // Two text lines plus 6 pixels of margin.
    ui.HelpPanel->setFixedHeight(ui.HelpPanel->fontMetrics().lineSpacing() * 2 + 6);

    // These buttons only store pictures. writeControls copies their icons into Grenzwertart and
    // kontaktbild, so they must be set before the first writeControls.
    const std::pair<QToolButton *, zor::Picture> stores[] = {
        {ui.gwnorm, zor::Picture::ModeNorm},
        {ui.gwinv, zor::Picture::ModeInv},
        {ui.gwno, zor::Picture::ModeNo},
        {ui.kontaktoffbild, zor::Picture::ContactOff},
        {ui.kontaktonbild, zor::Picture::ContactOn},
        {ui.kontaktnobild, zor::Picture::ContactNotUsed}};
    for (const auto &[button, picture] : stores)
        setPicture(button, picture);
}

void MainWindow::finishMenu()
{
    const Ui::MainWindow &ui = *m_ui;
    // Spacers of blanks only: the form cannot hold such a text.
    ui.N4->setText(QStringLiteral("   "));
    ui.N3->setText(QStringLiteral("      "));
    // Each action belongs to the menu that shows it, where the captions are looked up.
    for (QMenu *menu : {ui.Datei1, ui.Kommunikation1, ui.CommPortSetup1, ui.Hilfe1})
        for (QAction *a : menu->actions())
            if (!a->menu())
                a->setParent(menu);
    // These three stand in the menu bar itself rather than in a menu, so the bar is their parent.
    for (QAction *a : {ui.N4, ui.MLanguage, ui.N3})
        a->setParent(ui.menubar);
    // The additions follow a menu's designed items, each group below a separator of its own.
    const std::pair<QMenu *, QStringList> separators[] = {
        {ui.Datei1,
         {QStringLiteral("N1"), QStringLiteral("FileAdditions"),
          QStringLiteral("RecentFilesStart")}},
        {ui.Kommunikation1,
         {QStringLiteral("xxx1"), QStringLiteral("PortAdditions"),
          QStringLiteral("TaskAdditions")}},
        {ui.Hilfe1, {QStringLiteral("N2")}}};
    // Names a menu's separators in order of appearance. Separators beyond the list keep no name,
    // and names beyond the separators go unused.
    for (const auto &[menu, names] : separators) {
        qsizetype next = 0;
        for (QAction *a : menu->actions())
            if (a->isSeparator() && next < names.size())
                a->setObjectName(names[next++]);
    }
}

void MainWindow::connectHandlers()
{
    using zor::guarded;
    const Ui::MainWindow &ui = *m_ui;
    // Connects a signal to a member handler that takes no arguments and runs it under guarded.
    // Signal arguments, such as toggled's bool, are dropped, so the handler must read the
    // control's state itself.
    auto on = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(ui.Quit1, &QAction::triggered, &MainWindow::Quit1Click);
    on(ui.Laden1, &QAction::triggered, &MainWindow::Laden1Click);
    on(ui.Speichern1, &QAction::triggered, &MainWindow::Speichern1Click);
    // Runs each time the menu is about to open, not on a click of one of its items.
    on(ui.Kommunikation1, &QMenu::aboutToShow, &MainWindow::Kommunikation1Click);
    on(ui.Readbutt, &QPushButton::clicked, &MainWindow::ReadbuttClick);
    on(ui.MenueAuslesen, &QAction::triggered, &MainWindow::ReadbuttClick);
    on(ui.Skalbutt, &QPushButton::clicked, &MainWindow::SkalbuttClick);
    on(ui.MenueParametrieren, &QAction::triggered, &MainWindow::SkalbuttClick);
    on(ui.KalParButt, &QPushButton::clicked, &MainWindow::KalParButtClick);
    on(ui.MenueKalPar, &QAction::triggered, &MainWindow::KalParButtClick);
    on(ui.MLanguage, &QAction::triggered, &MainWindow::MLanguageClick);
    on(ui.PortAssign1, &QAction::triggered, &MainWindow::PortAssign1Click);
    // languageApplied reaches its receivers in connection order: port items, characteristic
    // window, history, Qt translations. Only the first of these runs under the guard.
    connect(this, &MainWindow::languageApplied, this,
            [this](int language) { guarded([this, language] { portItemsLanguage(language); }); });
    on(ui.Kennlinie1, &QAction::triggered, &MainWindow::Kennlinie1Click);
    connect(this, &MainWindow::languageApplied, this, &MainWindow::characteristicLanguage);
    connect(this, &MainWindow::recordChanged, this, &MainWindow::characteristicRecord);
    on(ui.Hilfe2, &QAction::triggered, &MainWindow::Hilfe2Click);
    // The keys act on the window: as shortcuts of the items their texts would widen the
    // designed menus.
    const std::pair<QAction *, QKeySequence> keys[] = {
        {ui.Laden1, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ui.Speichern1, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ui.Quit1, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {ui.Hilfe2, QKeySequence(Qt::Key_F1)}};
    // Each shortcut is named after its action plus "Key" and only triggers the action, so the
    // action's connected handler does the work under its guard.
    for (const auto &[action, key] : keys) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setObjectName(action->objectName() + QStringLiteral("Key"));
        connect(shortcut, &QShortcut::activated, action, &QAction::trigger);
    }
    on(ui.About1, &QAction::triggered, &MainWindow::About1Click);
    on(ui.MenueVerlauf, &QAction::triggered, &MainWindow::MenueVerlaufClick);
    on(ui.MenuePruefen, &QAction::triggered, &MainWindow::MenuePruefenClick);
    on(ui.MenueSchreibenPruefen, &QAction::triggered, &MainWindow::MenueSchreibenPruefenClick);
    on(ui.MenueVergleichen, &QAction::triggered, &MainWindow::MenueVergleichenClick);
    on(ui.MenueAuftrag, &QAction::triggered, &MainWindow::MenueAuftragClick);
    connect(this, &MainWindow::languageApplied, this, &MainWindow::applyHistoryLanguage);
    connect(this, &MainWindow::languageApplied, this, &zor::gui::useQtTranslations);
    // The getter reads m_rec at the time it is asked, so the names follow later changes of the
    // record.
    zor::gui::followAccessibleNames(*this, [this]() -> const Record & { return m_rec; });
    on(ui.Grenzwertart, &QToolButton::clicked, &MainWindow::GrenzwertartClick);
    on(ui.polaritaet, &QToolButton::clicked, &MainWindow::polaritaetClick);
    on(ui.switchpower, &QCheckBox::toggled, &MainWindow::switchpowerClick);
    on(ui.switchsignal, &QCheckBox::toggled, &MainWindow::switchsignalClick);
    on(ui.Testin1, &MaskEdit::enterPressed, &MainWindow::Testin1KeyPress);
    // activated comes only from the user, so setCurrentIndex in writeControls does not re-enter
    // SelectRangeChange. clicked on the DP buttons below avoids the same loop with setChecked.
    connect(ui.SelectRange, &QComboBox::activated, this,
            [this](int i) { guarded([this, i] { SelectRangeChange(i); }); });
    for (int n = 0; n < 5; ++n)
        connect(m_dp[n], &QRadioButton::clicked, this, [this, n] { guarded([this, n] { DPClick(n); }); });
    for (int n = 0; n < 4; ++n)
        connect(m_com[n], &QAction::triggered, this, [this, n] { guarded([this, n] { COMClick(n + 1); }); });
    for (QAction *recent : {ui.RecentFile1, ui.RecentFile2, ui.RecentFile3, ui.RecentFile4})
        connect(recent, &QAction::triggered, this, [this, recent] {
            guarded([this, recent] { openRecentFile(recent->data().toString()); });
        });
    // FieldExit gets the index in this order: 0 Skalin1, 1 Skalin2, 2 Skalout1, 3 Skalout2, 4
    // Testin1, 5 RelaisOn, 6 RelaisOff.
    const MaskEdit *fields[7] = {ui.Skalin1, ui.Skalin2, ui.Skalout1, ui.Skalout2,
                                 ui.Testin1, ui.RelaisOn, ui.RelaisOff};
    for (int i = 0; i < 7; ++i)
        connect(fields[i], &MaskEdit::exited, this, [this, i] { guarded([this, i] { FieldExit(i); }); });
}

// ---- the record and the controls -------------------------------------------------------------

void MainWindow::readControls()
{
    // Only the fields the user edits are read back. testout, the polarity, the unit label and both
    // picture choices live only in m_rec.
    const Ui::MainWindow &ui = *m_ui;
    m_rec.skalin1 = ui.Skalin1->editText();
    m_rec.skalout1 = ui.Skalout1->editText();
    m_rec.skalin2 = ui.Skalin2->editText();
    m_rec.skalout2 = ui.Skalout2->editText();
    m_rec.relaisOn = ui.RelaisOn->editText();
    m_rec.relaisOff = ui.RelaisOff->editText();
    m_rec.testin1 = ui.Testin1->editText();
    m_rec.rangeIndex = ui.SelectRange->currentIndex();
    for (int n = 0; n < 5; ++n)
        m_rec.dp[n] = m_dp[n]->isChecked();
}

void MainWindow::writeControls()
{
    const Ui::MainWindow &ui = *m_ui;
    ui.Skalin1->setEditText(m_rec.skalin1);
    ui.Skalout1->setEditText(m_rec.skalout1);
    ui.Skalin2->setEditText(m_rec.skalin2);
    ui.Skalout2->setEditText(m_rec.skalout2);
    ui.RelaisOn->setEditText(m_rec.relaisOn);
    ui.RelaisOff->setEditText(m_rec.relaisOff);
    ui.Testin1->setEditText(m_rec.testin1);
    ui.Testout1->setEditText(m_rec.testout);
    ui.SelectRange->setCurrentIndex(m_rec.rangeIndex);
    // Auto-exclusion is off while setting: with it on, setChecked(false) cannot uncheck the
    // checked button, and checking one clears the others. A record with no point, or with several,
    // would otherwise be lost. Turning it back on leaves the states as set.
    for (int n = 0; n < 5; ++n) {
        m_dp[n]->setAutoExclusive(false);
        m_dp[n]->setChecked(m_rec.dp[n]);
    }
    for (QRadioButton *b : m_dp)
        b->setAutoExclusive(true);
    ui.polaritaet->setText(cfg::polarityCaption(m_rec));
    for (QLabel *l : {ui.Einheit1, ui.Einheit2, ui.Einheit3})
        l->setText(m_rec.unitLabel);
    // Initial sets its own picture. The other modes copy the icon of the matching store button.
    QToolButton *mode = nullptr;
    switch (m_rec.modePicture) {
    case cfg::ModePicture::Initial:
        ui.Grenzwertart->setIcon(zor::pictureIcon(zor::Picture::ModeInitial));
        break;
    case cfg::ModePicture::Norm: mode = ui.gwnorm; break;
    case cfg::ModePicture::Inv: mode = ui.gwinv; break;
    case cfg::ModePicture::No: mode = ui.gwno; break;
    }
    if (mode)
        ui.Grenzwertart->setIcon(mode->icon());
    // Any value other than On or NotUsed shows the off picture.
    QToolButton *contact = m_rec.contactPicture == cfg::ContactPicture::On ? ui.kontaktonbild
                           : m_rec.contactPicture == cfg::ContactPicture::NotUsed ? ui.kontaktnobild
                                                                                  : ui.kontaktoffbild;
    ui.kontaktbild->setIcon(contact->icon());
    // Emitted on every write, even when nothing changed.
    emit recordChanged();
}

zor::config::Record &MainWindow::record()
{
    // The caller gets the live record with the user's latest edits. Changes made through the
    // reference show only after a later writeControls, for example through recordDecoded.
    readControls();
    return m_rec;
}

zor::config::Effects &MainWindow::effects() { return *m_effects; }

void MainWindow::recordDecoded() { writeControls(); }

void MainWindow::onRecord(const std::function<void(Record &, Effects &)> &op)
{
    // Reads first so the operation sees the user's latest edits. On a throw, whatever the
    // operation had already changed is shown, then the exception is rethrown unchanged.
    readControls();
    try {
        op(m_rec, *m_effects);
    } catch (...) {
        writeControls();
        throw;
    }
    writeControls();
}

void MainWindow::appendMem(const QString &line) { m_ui->Mem->appendPlainText(line); }

QStringList MainWindow::memLines() const
{
    const QPlainTextEdit *mem = m_ui->Mem;
    const QString t = mem->toPlainText();
    // An empty memo gives no lines. Otherwise the split keeps empty lines, so "a\n\nb" gives three
    // lines with an empty middle one.
    return t.isEmpty() && mem->document()->blockCount() <= 1 ? QStringList() : t.split(QLatin1Char('\n'));
}

// Any name other than the first three returns Timer3.
zor::OneShotTimer &MainWindow::timer(const char *name)
{
    const QByteArray n(name);
    if (n == "starttimer")
        return *m_starttimer;
    if (n == "powerontimer")
        return *m_powerontimer;
    if (n == "Timer2")
        return *m_Timer2;
    return *m_Timer3;
}

// ---- activation, modal windows, task buttons ---------------------------------------------------

bool MainWindow::event(QEvent *e)
{
    // The first activation; later ones come from runModal when our windows close.
    if (e->type() == QEvent::WindowActivate && !m_firstActivationDone) {
        // Set before FormActivate runs, so an activation raised during it is not taken as the
        // first one again.
        m_firstActivationDone = true;
        zor::guarded([this] { FormActivate(); });
    }
    return QMainWindow::event(e);
}

void MainWindow::setModalRunner(std::function<void(QDialog &)> runner)
{
    modalRunner() = std::move(runner);
}

void MainWindow::runModal(QDialog &dialog)
{
    // A runner set through setModalRunner replaces exec for every modal window of ours.
    // FormActivate then runs after each one, however it closed.
    if (modalRunner())
        modalRunner()(dialog);
    else
        dialog.exec();
    // Window managers re-activate us, offscreen does not; activation is ours to run.
    activateWindow();
    zor::guarded([this] { FormActivate(); });
}

void MainWindow::ReadbuttClick()
{
    // The two flags choose runTaskDialog's task: neither set reads, configure alone parametrises,
    // and both calibrate and parametrise.
    m_taskCalibrate = false;
    m_taskConfigure = false;
    runTaskDialog();
}

void MainWindow::SkalbuttClick()
{
    m_taskCalibrate = false;
    m_taskConfigure = true;
    runTaskDialog();
}

void MainWindow::KalParButtClick()
{
    m_taskCalibrate = true;
    m_taskConfigure = true;
    runTaskDialog();
}

// ---- language, help and About boxes ------------------------------------------------------------

void MainWindow::ApplyLanguage(int language)
{
    // T is called while zor::Language holds the requested language, and the old value is put back
    // afterwards. This lets captions be set for a language without switching the program's own.
    const int saved = zor::Language;
    zor::Language = language;
    for (const auto &[name, entry] : zor::CaptionMap()) {
        const QString text = T(entry);
        const QLatin1String n(name);
        // "Form1" names the window itself; its caption becomes the title.
        if (n == QLatin1String("Form1")) {
            setWindowTitle(text);
            continue;
        }
        // Only the main window's own controls: the boxes have labels of the same names.
        QWidget *controls = centralWidget();
        // Looks up menus by their menu action first, then menu-bar actions, then group boxes,
        // labels and buttons among the central widget's children. The first match wins, and a name
        // matching nothing is ignored.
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
    // Carries the requested language even though zor::Language has already been restored.
    emit languageApplied(language);
}

void MainWindow::MLanguageClick()
{
    // Switches between 0 and 1; any value other than 0 becomes 0.
    zor::Language = zor::Language == 0 ? 1 : 0;
    ApplyLanguage(zor::Language);
    // The memo is emptied so that it shows only the confirmation, in the new language.
    m_ui->Mem->clear();
    appendMem(T(Text::ChosenLanguage));
}

void MainWindow::Hilfe2Click()
{
    // Language 0 picks the German help box and any other value the English one. A box not yet set
    // through setWindows is skipped without a message.
    QDialog *box = zor::Language == 0 ? static_cast<QDialog *>(m_windows.germanHelp)
                                      : static_cast<QDialog *>(m_windows.englishHelp);
    if (box)
        runModal(*box);
}

void MainWindow::About1Click()
{
    if (m_windows.about)
        runModal(*m_windows.about);
}

void MainWindow::Image1DblClick()
{
    zor::desktop().beep();
    // The same address the logo shows as its tooltip.
    zor::desktop().openUrl(QString(zor::kMakerWebAddress));
}
