// The main window as a user meets it: first start, restore, language, range, decimal point,
// the switches and the closing.
#include "tests/gui/MainWindowFixture.h"

#include "gui/PortDialog.h"
#include "gui/TaskDialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <functional>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using zor::sim::LineEvent;

namespace {

// Twenty init-file lines: port COM2, the decimal point at index 3 (2, so DP2), the 18 kept as
// Skalin2 at index 7, the test input at index 9, the language at index 16, and three empty lines
// to end.
QStringList savedState(const QString &language)
{
    return {QStringLiteral("4824-1"), QStringLiteral("V6.0"), QStringLiteral("COM2"),
            QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("    4"),
            QStringLiteral("    0"), QStringLiteral("   18"), QStringLiteral(" 1000"),
            QStringLiteral("   12"), QStringLiteral("device off"), QStringLiteral("signal off"),
            QStringLiteral("  800"), QStringLiteral("  700"), QStringLiteral("gwnorm"),
            QStringLiteral("+"), language, QString(), QString(), QString()};
}

} // namespace

// Without initdig.txt the window starts on design values, and the port dialog is due 200 ms after
// start.
TEST_F(MainWindowFixture, FirstStartShowsDesignValuesThenAsksForThePort)
{
    start();
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("ZOR digitales Messgerät 48x24   Programmierung  V6.0"));
    EXPECT_EQ(text("FileInfo"), QStringLiteral("FileInfo"));
    EXPECT_EQ(text("ComInfo"), QStringLiteral("COM1"));
    EXPECT_EQ(text("MLanguage"), QStringLiteral("Sprache/language: D"));
    // No range is chosen until the port dialog sets the first-run configuration.
    EXPECT_EQ(child<QComboBox>("SelectRange")->currentIndex(), -1);
    EXPECT_EQ(text("Skalin1"), QStringLiteral("    0"));
    EXPECT_EQ(text("Testout1"), QStringLiteral("      "));

    QStringList shown;
    MainWindow::setModalRunner([&](QDialog &d) {
        shown << d.metaObject()->className();
        if (auto *pre = qobject_cast<PortDialog *>(&d)) {
            pre->okbuttonClick(); // nothing chosen: only a beep, the dialog stays
            // The first OK leaves the dialog open, so still only one dialog has been shown.
            EXPECT_TRUE(shown.size() == 1);
            pre->pre2->setChecked(true);
            pre->okbuttonClick();
        }
    });
    // 199 ms and then 1 ms pin the port dialog's timer to exactly 200 ms.
    m_clock.advance(199);
    EXPECT_EQ(m_desktop.beeps, 0);
    EXPECT_TRUE(shown.isEmpty());
    m_clock.advance(1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("PortDialog")});
    EXPECT_EQ(m_desktop.beeps, 2); // the timer's beep and the OK without a port
    EXPECT_EQ(text("ComInfo"), QStringLiteral("COM2"));
    EXPECT_TRUE(child<QAction>("COM21")->isChecked());
    // Choosing pre2 gives port 2 on the link, the menu and the virtual meter alike.
    EXPECT_EQ(m_link->PortNumber, 2);
    EXPECT_TRUE(m_port->isOpen());
    EXPECT_EQ(m_port->portNumber(), 2);
    // The default configuration of a first run.
    EXPECT_EQ(child<QComboBox>("SelectRange")->currentText(), QStringLiteral("20 mA"));
    EXPECT_TRUE(child<QRadioButton>("DP0")->isChecked());
    EXPECT_EQ(text("Testin1"), QStringLiteral("   10"));
    EXPECT_EQ(text("Testout1"), QStringLiteral("  1000"));
}

TEST_F(MainWindowFixture, RestoreTakesTheSavedStateAndLanguageAndKeepsTheSavedSkalin2)
{
    writeInitFile(settingsFile(savedState(QStringLiteral("1"))));
    start();
    // Language line "1" gives the English title and captions.
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("ZOR digital display 48x24    configuration  V6.0"));
    EXPECT_EQ(text("Readbutt"), QStringLiteral("read configuration"));
    EXPECT_EQ(text("ComInfo"), QStringLiteral("COM2"));
    EXPECT_EQ(m_link->PortNumber, 2);
    EXPECT_TRUE(child<QAction>("COM21")->isChecked());
    EXPECT_EQ(text("Skalin2"), QStringLiteral("   18")); // not the range's 20
    EXPECT_EQ(text("Einheit3"), QStringLiteral("mA "));
    EXPECT_TRUE(child<QRadioButton>("DP2")->isChecked());
    EXPECT_EQ(text("polaritaet"), QStringLiteral("+"));
    // 4…18 mA onto 0…1000: 12 mA gives 571.43 → 571 → "5,71".
    EXPECT_EQ(text("Testout1"), QStringLiteral("  5,71"));
    // No port dialog, and both switches checked whatever the file says.
    MainWindow::setModalRunner([](QDialog &d) { ADD_FAILURE() << "dialog " << d.metaObject()->className(); });
    // Past the activation timers. Any dialog opened now fails the test through the runner above.
    m_clock.advance(1000);
    EXPECT_TRUE(child<QCheckBox>("switchpower")->isChecked());
    EXPECT_TRUE(m_port->dtr());
    EXPECT_TRUE(m_port->rts()); // 500 ms after the activation RTS follows the checked switch
}

// One damaged initdig.txt: a trace name, the step that makes the file, and the text the error box
// must contain.
struct DamagedInitFile
{
    const char *name;
    std::function<void()> make;
    const char *named; // part of the error box's text beside the file's name
};

// A damaged initdig.txt: the error box names the file, the window shows a valid state with
// what the file gave validly and its captions as designed, and the next close saves that state.
TEST_F(MainWindowFixture, ADamagedInitFileLeavesAValidStateAndSaysWhatWasNotTaken)
{
    // Builds a step that writes savedState with one change. change is captured by value because
    // the step runs after this call has returned.
    const auto lines = [this](std::function<void(QStringList &)> change) {
        return [this, change] {
            QStringList l = savedState(QStringLiteral("1"));
            change(l);
            writeInitFile(settingsFile(l));
        };
    };
    const DamagedInitFile cases[] = {
        {"decimal point x", lines([](QStringList &l) { l[3] = QStringLiteral("x"); }),
         "Zeile 4 (Dezimalpunkt)"},
        {"empty", [this] { writeInitFile(QByteArray()); }, "Zeile 4"},
        {"garbage", [this] { writeInitFile("\x01\x02garbage\xff"); }, "Zeile 3"},
        {"a directory",
         [this] { ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("initdig.txt"))); },
         "kann nicht geöffnet werden"},
        {"test input no number", lines([](QStringList &l) { l[9] = QStringLiteral("  abc"); }),
         "Zeile 10 (Test-Eingangssignal)"},
    };
    // m_dir is a member and outlives TearDown/SetUp. So each case first removes what the previous
    // case left, a file or the directory case's folder, before making its own.
    for (const DamagedInitFile &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("initdig.txt")));
        QDir(m_dir.path()).rmdir(QStringLiteral("initdig.txt"));
        // Error boxes from the previous case are cleared.
        m_desktop.errors.clear();
        c.make();
        start();
        // Exactly one error box, whatever the damage.
        ASSERT_EQ(m_desktop.errors.size(), 1);
        EXPECT_TRUE(m_desktop.errors[0].contains(QDir(m_dir.path()).filePath(QStringLiteral("initdig.txt"))))
            << m_desktop.errors[0].toStdString();
        EXPECT_TRUE(m_desktop.errors[0].contains(QString::fromUtf8(c.named)))
            << m_desktop.errors[0].toStdString();
        // Captions as designed, German, even though the file asked for English.
        for (const auto &[name, entry] : zor::CaptionMap()) {
            const QString german = zor::TextTable()[std::size_t(entry)];
            if (QLatin1String(name) == QLatin1String("Form1"))
                EXPECT_EQ(form()->windowTitle(), german);
            else
                EXPECT_EQ(text(name), german) << name;
        }
        // A valid state: a range, a decimal point, a test display.
        EXPECT_NE(child<QComboBox>("SelectRange")->currentIndex(), -1);
        // Exactly one decimal-point button may be checked.
        int checked = 0;
        for (const char *dp : {"DP0", "DP1", "DP2", "DP3", "DP4"})
            checked += child<QRadioButton>(dp)->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
        EXPECT_FALSE(text("Testout1").trimmed().isEmpty());
        EXPECT_FALSE(text("ComInfo").isEmpty());
        // Closing saves the state that is shown.
        form()->close();
        // The directory case stops here, because initdig.txt is a folder and cannot be written.
        if (QFileInfo(QDir(m_dir.path()).filePath(QStringLiteral("initdig.txt"))).isDir())
            continue; // that one cannot be replaced
        // The next start restores without a word.
        m_windows.reset();
        m_desktop.errors.clear();
        start();
        EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.value(0).toStdString();
        EXPECT_NE(child<QComboBox>("SelectRange")->currentIndex(), -1);
    }
}

// Line 3 (the decimal point) "abc": the port before it is taken, the start-up stops there and
// every later value is the first run's; the box gives the error's own message first.
TEST_F(MainWindowFixture, ADamagedInitFileIsTakenUpToTheBadLineOnly)
{
    QStringList l = savedState(QStringLiteral("0"));
    l[3] = QStringLiteral("abc");
    writeInitFile(settingsFile(l));
    start();
    ASSERT_EQ(m_desktop.errors.size(), 1);
    // The box has two lines: the parse error, then the file, the line and the fallback.
    const QStringList box = m_desktop.errors[0].split(u'\n');
    EXPECT_EQ(box[0], QStringLiteral("'abc' ist kein gültiger Integerwert"));
    EXPECT_EQ(box.value(1), QDir(m_dir.path()).filePath(QStringLiteral("initdig.txt")) +
                                QStringLiteral(", Zeile 4 (Dezimalpunkt): ab hier gelten die Werte "
                                               "des ersten Starts"));
    EXPECT_EQ(box.size(), 2);
    EXPECT_EQ(text("ComInfo"), QStringLiteral("COM2"));
    EXPECT_TRUE(child<QAction>("COM21")->isChecked());
    EXPECT_EQ(child<QComboBox>("SelectRange")->currentText(), QStringLiteral("20 mA"));
    EXPECT_TRUE(child<QRadioButton>("DP0")->isChecked());
    EXPECT_EQ(text("Skalin1"), QStringLiteral("    0"));
    EXPECT_EQ(text("Skalin2"), QStringLiteral("   20"));
    EXPECT_EQ(text("Skalout2"), QStringLiteral(" 2000"));
    EXPECT_EQ(text("Testin1"), QStringLiteral("   10"));
    EXPECT_EQ(text("RelaisOn"), QStringLiteral(" 2000"));
    EXPECT_EQ(text("RelaisOff"), QStringLiteral(" 2000"));
    EXPECT_EQ(text("polaritaet"), QStringLiteral("+ / -"));
    form()->close();
    // The port of line 3, every later value the first run's.
    const QStringList saved = QStringLiteral("4824-1|V6.0|COM2|4|1|    0|    0|   20| 2000|   10|"
                                             "device on|signal on| 2000| 2000|gwnorm|+ / -|0|||")
                                  .split(u'|');
    EXPECT_EQ(initFile(), settingsFile(saved));
}

TEST_F(MainWindowFixture, LanguageSwitchRewritesTheCaptionsAndTheMemo)
{
    writeInitFile(settingsFile(savedState(QStringLiteral("0"))));
    start();
    // An earlier memo line, to show that the switch replaces the memo rather than adding to it.
    form()->appendMem(QStringLiteral("an earlier message"));
    // Captions sampled in German, to compare after switching away and back.
    const char *elements[] = {"RangeBox", "Typ", "PunktBox", "Label5", "Label10", "switchpower",
                              "KalParButt", "Datei1", "Laden1", "Hilfe2", "About1", "MLanguage"};
    QStringList german;
    for (const char *e : elements)
        german << text(e);

    // Each trigger toggles the language; here 0 becomes 1.
    child<QAction>("MLanguage")->trigger();
    EXPECT_EQ(zor::Language, 1);
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("ZOR digital display 48x24    configuration  V6.0"));
    EXPECT_EQ(text("RangeBox"), QStringLiteral(" input range "));
    EXPECT_EQ(text("Label10"), QStringLiteral("to be displayed as:"));
    EXPECT_EQ(text("KalParButt"), QStringLiteral("calibrate and write device configuration"));
    EXPECT_EQ(text("Datei1"), QStringLiteral("&File"));
    EXPECT_EQ(text("MLanguage"), QStringLiteral("language/Sprache: E"));
    EXPECT_EQ(text("CommPortSetup1"), QStringLiteral("&COM-Port Setup")); // not in the map
    EXPECT_EQ(mem(), QStringList{QStringLiteral("chosen language: english")});

    // The second trigger goes back to 0, and every sampled caption returns to its German text.
    child<QAction>("MLanguage")->trigger();
    QStringList back;
    for (const char *e : elements)
        back << text(e);
    EXPECT_EQ(back, german);
    EXPECT_EQ(mem(), QStringList{QStringLiteral("gewählte Spracheinstellung: Deutsch")});
}

TEST_F(MainWindowFixture, RangeChangeSetsSkalin2UnitsAndTheHint)
{
    writeInitFile(settingsFile(savedState(QStringLiteral("0"))));
    start();
    auto *range = child<QComboBox>("SelectRange");
    // QComboBox sends activated only for user choices, and setCurrentIndex does not emit it. So
    // the test emits it itself for index 4.
    range->setCurrentIndex(4);
    emit range->activated(4); // "10 V", as the user's choice
    EXPECT_EQ(text("Skalin2"), QStringLiteral("   10"));
    for (const char *unit : {"Einheit1", "Einheit2", "Einheit3"})
        EXPECT_EQ(text(unit), QStringLiteral("V ")) << unit;
    // The range change writes the hint into the memo in German, as the language is 0.
    EXPECT_EQ(mem(), (QStringList{QStringLiteral(" Hinweis:"),
                                   QStringLiteral("die Geräte-Typ-Angabe hat keinen Einfluß auf die "
                                                  "Gerätefunktion sondern ist nur eine Hilfsgröße "
                                                  "für die Parametereingabe!")}));
}

TEST_F(MainWindowFixture, DecimalPointClickRedrawsTheTestDisplay)
{
    writeInitFile(settingsFile(savedState(QStringLiteral("0"))));
    start();
    // The restored state shows 571 on the test display, with the separator moved by each button.
    // DP1 leaves three digits after it, DP3 one, DP4 only the comma, and DP0 has none.
    const std::pair<const char *, QString> cases[] = {
        {"DP0", QStringLiteral("   571")}, {"DP1", QStringLiteral(" 0,571")},
        {"DP3", QStringLiteral("  57,1")},  {"DP4", QStringLiteral("  571,")}};
    for (const auto &[button, shown] : cases) {
        // A real mouse click, so the button's own click handling runs.
        QTest::mouseClick(child<QRadioButton>(button), Qt::LeftButton);
        EXPECT_EQ(text("Testout1"), shown) << button;
        EXPECT_TRUE(child<QRadioButton>(button)->isChecked());
    }
}

TEST_F(MainWindowFixture, ActivationDrivesBothLinesAndLocksTheSwitches)
{
    writeInitFile(settingsFile(savedState(QStringLiteral("0"))));
    start();
    auto *power = child<QCheckBox>("switchpower");
    auto *signal = child<QCheckBox>("switchsignal");
    // Both switches are locked right after activation.
    EXPECT_FALSE(power->isEnabled());
    EXPECT_FALSE(signal->isEnabled());
    // 399 ms and then 1 ms: the signal switch unlocks at exactly 400 ms, the power switch 200 ms
    // later at 600 ms, and then both lines are on.
    m_clock.advance(399);
    EXPECT_FALSE(signal->isEnabled());
    m_clock.advance(1);
    EXPECT_TRUE(signal->isEnabled());
    EXPECT_FALSE(power->isEnabled());
    m_clock.advance(200);
    EXPECT_TRUE(power->isEnabled());
    EXPECT_TRUE(m_port->dtr());
    EXPECT_TRUE(m_port->rts());
}

TEST_F(MainWindowFixture, ClosingWritesTheInitFileAndClosesThePort)
{
    start();
    // There is no initdig.txt, so the port dialog due at 200 ms comes within the 300 ms. The
    // runner returns at once without choosing a port.
    MainWindow::setModalRunner([](QDialog &) {});
    m_clock.advance(300);
    form()->close();
    const QByteArray saved = initFile();
    EXPECT_TRUE(saved.startsWith("4824-1\r\nV6.0\r\n"));
    // The same 20 CR LF lines the init file always holds.
    EXPECT_EQ(saved.count("\r\n"), 20);
    // Closing the window closes the port too.
    EXPECT_FALSE(m_port->isOpen());
}

TEST_F(MainWindowFixture, TaskButtonsSetTheSelector)
{
    writeInitFile(settingsFile(savedState(QStringLiteral("0"))));
    start();
    using zor::tasks::TaskKind;
    // Which button opens a TaskDialog of which kind.
    struct Case
    {
        const char *button;
        TaskKind kind; // of the selector: calibrate and configure, configure, neither
    } cases[] = {{"Readbutt", TaskKind::Read}, {"Skalbutt", TaskKind::Write}, {"KalParButt", TaskKind::CalibrateAndWrite}};
    for (const Case &c : cases) {
        int opened = 0;
        // Counts the openings and checks the selector's kind, then closes the dialog so click()
        // can return.
        MainWindow::setModalRunner([&](QDialog &d) {
            ++opened;
            auto &task = static_cast<TaskDialog &>(d);
            task.show();
            EXPECT_EQ(task.sequence().state().kind, c.kind) << c.button;
            task.close();
        });
        child<QPushButton>(c.button)->click();
        // Exactly one dialog per click.
        EXPECT_EQ(opened, 1) << c.button;
    }
}
