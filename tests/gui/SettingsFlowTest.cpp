// Saving and loading through the main window: the dialogs, the question, the messages, and
// what a failed write leaves behind.
#include "tests/gui/MainWindowFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>

using Answer = zor::Desktop::Answer;

namespace {

// Lines of a settings file in order; as the tests below use them, index 2 holds the port name, 3
// the decimal point, 7 the value shown as Skalin2, 10 the power switch and 16 the language, and
// the last three lines are empty.
QStringList state(const char *power, const char *language)
{
    return {QStringLiteral("4824-1"), QStringLiteral("V6.0"), QStringLiteral("COM1"),
            QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("    0"),
            QStringLiteral("    0"), QStringLiteral("   20"), QStringLiteral(" 2000"),
            QStringLiteral("   10"), QLatin1String(power), QStringLiteral("signal on"),
            QStringLiteral(" 2000"), QStringLiteral(" 2000"), QStringLiteral("gwnorm"),
            QStringLiteral("+ / -"), QLatin1String(language), QString(), QString(), QString()};
}

// An unreadable file yields the marker text instead of an empty array, so a missing file never
// matches expected contents by accident.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class SettingsFlowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Every test starts from a German ("0") settings file with the device switched on, written
        // before start() so the window loads it.
        writeInitFile(MainWindowFixture::settingsFile(state("device on", "0")));
        start();
        m_clock.advance(1000);
    }
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
};

TEST_F(SettingsFlowTest, SaveWritesTheFileAndTheInitFileWithTheDialogSettings)
{
    // Each queued name answers the next file dialog the window opens.
    m_desktop.fileNames.push_back(path("meter.dig"));
    child<QAction>("Speichern1")->trigger();
    ASSERT_EQ(m_desktop.dialogs.size(), 1);
    const auto &d = m_desktop.dialogs.first();
    EXPECT_TRUE(d.save);
    EXPECT_EQ(d.defaultSuffix, QStringLiteral("dig"));
    EXPECT_EQ(d.initialName, QStringLiteral("default"));
    ASSERT_EQ(d.filters.size(), 1);
    EXPECT_EQ(d.filters.first().description, QStringLiteral("48x24 files  *.dig"));
    // Saving writes back exactly the settings the window loaded in SetUp, and the init file
    // receives the same bytes.
    EXPECT_EQ(readFile(path("meter.dig")), MainWindowFixture::settingsFile(state("device on", "0")));
    EXPECT_EQ(readFile(path("initdig.txt")), readFile(path("meter.dig")));
    EXPECT_EQ(text("FileInfo"), path("meter.dig"));
    EXPECT_EQ(mem().last(), QStringLiteral("Einstellungen wurden gespeichert"));

    // The load dialog now starts from the saved file.
    child<QAction>("Laden1")->trigger();
    EXPECT_EQ(m_desktop.dialogs.last().initialName, path("meter.dig"));
    // The load dialog offers two filters where the save dialog offered one.
    EXPECT_EQ(m_desktop.dialogs.last().filters.size(), 2);
}

TEST_F(SettingsFlowTest, OverwriteQuestionOnlyYesWrites)
{
    const QByteArray old = "old contents\r\n";
    // Yes comes last so the No and Cancel rounds still see the init file and memo as SetUp left
    // them; each round rewrites the target first so it exists and the question is asked.
    for (Answer a : {Answer::No, Answer::Cancel, Answer::Yes}) {
        QFile f(path("exists.dig"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        const QByteArray initBefore = readFile(path("initdig.txt"));
        const int memBefore = int(mem().size());
        m_desktop.fileNames.push_back(path("exists.dig"));
        m_desktop.answers.push_back(a);
        child<QAction>("Speichern1")->trigger();
        EXPECT_EQ(m_desktop.questions.last(),
                  QStringLiteral(" Die Datei %1  existiert bereits !!!  Überschreiben ?").arg(path("exists.dig")));
        if (a == Answer::Yes) {
            EXPECT_EQ(readFile(path("exists.dig")), MainWindowFixture::settingsFile(state("device on", "0")));
        } else {
            EXPECT_EQ(readFile(path("exists.dig")), old);
            EXPECT_EQ(readFile(path("initdig.txt")), initBefore);
            // A refused answer adds nothing to the memo, so no "saved" message appears.
            EXPECT_EQ(int(mem().size()), memBefore);
        }
    }
}

TEST_F(SettingsFlowTest, FailedWritesReportAndKeepThePreviousFiles)
{
    // The chosen file cannot be created.
    m_desktop.fileNames.push_back(path("no-such-dir/x.dig"));
    // Captured before the attempt so the check below proves a failed create leaves the init file
    // as it was.
    const QByteArray initBefore = readFile(path("initdig.txt"));
    child<QAction>("Speichern1")->trigger();
    EXPECT_EQ(m_desktop.errors,
              QStringList{QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path("no-such-dir/x.dig"))});
    EXPECT_EQ(readFile(path("initdig.txt")), initBefore);
    // The caption keeps its initial text because no file was written.
    EXPECT_EQ(text("FileInfo"), QStringLiteral("FileInfo"));

    // The file to load is missing: nothing changes.
    m_desktop.fileNames.push_back(path("missing.dig"));
    child<QAction>("Laden1")->trigger();
    EXPECT_EQ(m_desktop.errors.last(),
              QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(path("missing.dig")));
}

TEST_F(SettingsFlowTest, ClosingWithAnUnwritableInitFileBeepsOnceExitTwice)
{
    // A directory in the way makes the write fail even for root; the old contents survive in it.
    QFile::remove(path("initdig.txt"));
    // A directory with the init file's name cannot be opened for writing, whatever the
    // permissions.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("initdig.txt")));
    const int before = m_desktop.beeps;
    form()->close();
    // Closing the window beeps once and shows no error dialog for the failed init-file write.
    EXPECT_EQ(m_desktop.beeps, before + 1);
    EXPECT_TRUE(m_desktop.errors.isEmpty());

    // Shown again because the close above hid it.
    form()->show();
    const int again = m_desktop.beeps;
    child<QAction>("Quit1")->trigger();
    // Quit beeps twice where the close beeped once, and still hides the window.
    EXPECT_EQ(m_desktop.beeps, again + 2);
    EXPECT_FALSE(form()->isVisible());
}

TEST_F(SettingsFlowTest, LoadAppliesTheFileRunsTheSwitchAndKeepsTheCaptions)
{
    // The loaded file differs from SetUp's settings in the power switch, the language line and
    // index 7, so each can be seen to come from the file.
    QStringList english = state("device off", "1");
    english[7] = QStringLiteral("   15"); // not the range's full scale
    QFile f(path("english.dig"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MainWindowFixture::settingsFile(english));
    f.close();

    m_desktop.fileNames.push_back(path("english.dig"));
    child<QAction>("Laden1")->trigger();
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join(QLatin1Char('\n')).toStdString();
    auto *power = child<QCheckBox>("switchpower");
    EXPECT_FALSE(power->isChecked());
    EXPECT_FALSE(power->isEnabled()); // its click handling locked it
    EXPECT_FALSE(m_port->dtr());
    EXPECT_EQ(text("FileInfo"), path("english.dig"));
    EXPECT_EQ(text("Skalin2"), QStringLiteral("   15"));
    // The load's message is English while the captions below stay German, so the file's language
    // line reaches the message but not the captions.
    EXPECT_EQ(mem().last(), QStringLiteral("reading configuration ready"));
    EXPECT_EQ(text("Readbutt"), QStringLiteral("Parameter auslesen")); // captions stay German
    // The power switch is enabled again 600 ms after the load locked it.
    m_clock.advance(600);
    EXPECT_TRUE(power->isEnabled());

    // The next load starts with the file just loaded; the save dialog keeps its own.
    child<QAction>("Laden1")->trigger();
    EXPECT_EQ(m_desktop.dialogs.last().initialName, path("english.dig"));
    child<QAction>("Speichern1")->trigger();
    // The save dialog still proposes "default": loading changes only the load dialog's start name.
    EXPECT_EQ(m_desktop.dialogs.last().initialName, QStringLiteral("default"));
}

TEST_F(SettingsFlowTest, AnEmptyDecimalPointLineStopsTheLoadWithTheIntegerError)
{
    QStringList broken = state("device off", "1");
    broken[2] = QStringLiteral("COM3");
    // Index 2 changes the port so the test can see which steps ran before the empty decimal point
    // line stopped the load.
    broken[3] = QString();
    QFile f(path("broken.dig"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MainWindowFixture::settingsFile(broken));
    f.close();

    m_desktop.fileNames.push_back(path("broken.dig"));
    const QStringList memBefore = mem();
    child<QAction>("Laden1")->trigger();
    // The error quotes the empty text and is the only one reported.
    EXPECT_EQ(m_desktop.errors, QStringList{QStringLiteral("'' ist kein gültiger Integerwert")});
    EXPECT_EQ(m_link->PortName, QStringLiteral("COM3")); // applied before the error
    EXPECT_EQ(m_link->PortNumber, 1);                     // set only in the last step
    EXPECT_TRUE(child<QAction>("COM11")->isChecked());
    // The power switch stays ticked although the file sets it off, so the file's later lines were
    // not applied.
    EXPECT_TRUE(child<QCheckBox>("switchpower")->isChecked());
    EXPECT_EQ(text("FileInfo"), QStringLiteral("FileInfo"));
    // Nothing was logged to the memo.
    EXPECT_EQ(mem(), memBefore);
}
