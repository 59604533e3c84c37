// The characteristic window beside the main window: how it opens, that it follows every change
// of the configuration and the language, and its exports.
#include "tests/gui/MainWindowFixture.h"

#include "gui/CharacteristicWindow.h"
#include "platform/UserSettings.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using zor::config::Characteristic;
using zor::gui::CharacteristicWindow;

namespace {

// Lines end in CR LF, with numbers right-aligned in five columns. With these values the test input
// 10 of 0 … 20 shows as 1000, which the opening test expects.
QByteArray defaults()
{
    // 20 mA, no decimal point, 0…20 onto 0…2000, test input 10, contact ON 1500 OFF 1000.
    return QByteArray("4824-1\r\nV6.0\r\nCOM1\r\n4\r\n1\r\n    0\r\n    0\r\n   20\r\n 2000\r\n   10\r\n"
                      "device on\r\nsignal on\r\n 1500\r\n 1000\r\ngwnorm\r\n+ / -\r\n0\r\n\r\n\r\n\r\n");
}

} // namespace

class CharacteristicWindowTest : public MainWindowFixture
{
protected:
    // Points XDG_CONFIG_HOME into a temporary folder before start(), so user settings read or
    // written by the window stay inside the test. The old value is kept for TearDown.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(m_config.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        writeInitFile(defaults());
        start();
        m_clock.advance(1000);
    }
    // The base teardown runs first, then the saved XDG_CONFIG_HOME comes back.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    // Opens the window and goes back to the main window, as a user does to go on editing.
    void open()
    {
        // Processing events after the trigger and after reactivating the form lets the window
        // appear and the focus return before the test types into the main window.
        child<QAction>("Kennlinie1")->trigger();
        QCoreApplication::processEvents();
        form()->activateWindow();
        QCoreApplication::processEvents();
    }
    CharacteristicWindow *window() const { return form()->characteristicWindow(); }
    // A reference to what the window currently shows, so each call sees the latest state.
    const Characteristic &shown() const { return window()->characteristic(); }
    QPushButton *button(const char *name) const
    {
        return window()->findChild<QPushButton *>(QLatin1String(name));
    }

    QTemporaryDir m_config;
    QByteArray m_oldConfig;
};

TEST_F(CharacteristicWindowTest, OpensFromTheFileMenuAndByDoubleClickOnTheTestDisplay)
{
    EXPECT_EQ(child<QAction>("Kennlinie1")->text(), QStringLiteral("&Kennlinie…"));
    EXPECT_FALSE(window()->isVisible());

    child<QAction>("Kennlinie1")->trigger();
    ASSERT_TRUE(window()->isVisible());
    // points[1] is the upper point, 20 mA shown as 2000.
    EXPECT_EQ(shown().points[1].displayText, QStringLiteral("2000"));
    ASSERT_TRUE(shown().test);
    EXPECT_EQ(shown().test->displayText, QStringLiteral("1000"));

    window()->close();
    // Once closed, the window opens again by double-clicking the test display. mem() must stay
    // empty.
    QTest::mouseDClick(child<QWidget>("Testout1"), Qt::LeftButton);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(mem().isEmpty());
}

// The steps build on each other, and each is checked straight after its change without processing
// events, so the window must update within the change itself.
TEST_F(CharacteristicWindowTest, FollowsEveryChangeAtOnce)
{
    open();
    const struct
    {
        const char *name;
        std::function<void()> change;
        std::function<bool(const Characteristic &)> holds;
    } steps[] = {
        {"range", [&] { child<QComboBox>("SelectRange")->activated(4); },
         [](const Characteristic &c) { return c.unit == QStringLiteral("V") && c.inputTo == 10; }},
        {"point", [&] { typeAndLeave("Skalout2", QStringLiteral("9999")); },
         [](const Characteristic &c) { return c.points[1].display == 9999; }},
        {"decimal point", [&] { QTest::mouseClick(child<QRadioButton>("DP2"), Qt::LeftButton); },
         [](const Characteristic &c) { return c.points[1].displayText == QStringLiteral("99,99"); }},
        {"polarity", [&] { QTest::mouseClick(child<QToolButton>("polaritaet"), Qt::LeftButton); },
         [](const Characteristic &c) { return c.plusOnly; }},
        {"contact mode", [&] { QTest::mouseClick(child<QToolButton>("Grenzwertart"), Qt::LeftButton); },
         [](const Characteristic &c) {
             // One click from the file's gwnorm gives the inverted mode, with the first threshold
             // switching on falling values.
             return c.contactMode == zor::config::ContactMode::Inv &&
                    c.thresholds.at(0).direction == zor::config::SwitchDirection::Falling;
         }},
        {"threshold", [&] { typeAndLeave("RelaisOn", QStringLiteral("700")); },
         [](const Characteristic &c) { return c.thresholds.at(0).display == 700; }},
        {"test input", [&] { typeAndLeave("Testin1", QStringLiteral("1")); },
         [](const Characteristic &c) { return c.test && c.test->displayText == QStringLiteral("10,00"); }},
        // A range whose full scale equals Skalin1 makes the points equal.
        {"equal points",
         [&] {
             typeAndLeave("Skalin1", QStringLiteral("1"));
             child<QComboBox>("SelectRange")->activated(3);
         },
         [](const Characteristic &c) { return c.problem == zor::Text::MathError && c.reason == zor::Text::InputsMustDiffer; }},
    };
    for (const auto &step : steps) {
        step.change();
        EXPECT_TRUE(step.holds(shown())) << step.name;
    }
}

TEST_F(CharacteristicWindowTest, FollowsTheLanguageOfTheCaptions)
{
    open();
    // One trigger switches to English, and a second one returns to German.
    child<QAction>("MLanguage")->trigger();
    EXPECT_EQ(window()->language(), 1);
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("characteristic"));
    EXPECT_EQ(button("saveSvg")->text(), QStringLiteral("save as SVG …"));
    EXPECT_EQ(child<QAction>("Kennlinie1")->text(), QStringLiteral("&characteristic…"));
    child<QAction>("MLanguage")->trigger();
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Kennlinie"));
}

TEST_F(CharacteristicWindowTest, ExportsAskBeforeOverwritingAndRememberTheFolder)
{
    open();
    const QString svg = m_dir.filePath(QStringLiteral("report.svg"));
    // Each queued file name answers the next file dialog.
    m_desktop.fileNames.push_back(svg);
    QTest::mouseClick(button("saveSvg"), Qt::LeftButton);
    QFile written(svg);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("(2) 20 mA → 2000"));
    EXPECT_EQ(m_desktop.dialogs.last().defaultSuffix, QStringLiteral("svg"));

    // An existing file is replaced only on Yes; another suffix gets the format's added.
    QFile keep(svg);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("kept");
    keep.close();
    m_desktop.fileNames.push_back(svg);
    // The queued No declines the single overwrite question, so "kept" stays in the file.
    m_desktop.answers.push_back(zor::Desktop::Answer::No);
    QTest::mouseClick(button("saveSvg"), Qt::LeftButton);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("kept"));
    EXPECT_EQ(m_desktop.questions.size(), 1);

    // A name ending in .svg, given to the PNG export, gets .png added, giving report.svg.png.
    m_desktop.fileNames.push_back(m_dir.filePath(QStringLiteral("report.svg")));
    QTest::mouseClick(button("savePng"), Qt::LeftButton);
    EXPECT_TRUE(QImage(svg + QStringLiteral(".png")).width() > 0);
    // The dialog opens in m_dir, the folder of the SVG export before it, with the default name
    // Kennlinie.png.
    EXPECT_EQ(m_desktop.dialogs.last().initialName, m_dir.filePath(QStringLiteral("Kennlinie.png")));
    EXPECT_TRUE(m_desktop.errors.isEmpty());
}
