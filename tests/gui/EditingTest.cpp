// Editing on the main window through real focus changes: the leave handling of the fields,
// Enter in the test input, the buttons that take no focus, the help and About boxes, the logo.
#include "tests/gui/MainWindowFixture.h"

#include "texts/Maker.h"
#include "gui/AboutBox.h"
#include "gui/HelpBox.h"

#include <QToolButton>

namespace {

QByteArray defaults()
{
    // 20 mA, no decimal point, 0…20 onto 0…2000, test input 10.
    return QByteArray("4824-1\r\nV6.0\r\nCOM1\r\n4\r\n1\r\n    0\r\n    0\r\n   20\r\n 2000\r\n   10\r\n"
                      "device on\r\nsignal on\r\n 2000\r\n 2000\r\ngwnorm\r\n+ / -\r\n0\r\n\r\n\r\n\r\n");
}

} // namespace

class EditingTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeInitFile(defaults());
        start();
        m_clock.advance(1000);
    }
};

TEST_F(EditingTest, LeavingAFieldCorrectsAndReportsIt)
{
    struct Case
    {
        const char *name;
        const char *field;
        QString typed;
        QString shown;
        int beeps;
        QStringList mem;
        QChar separator = QLatin1Char('.');
    } cases[] = {
        {"input beyond range and then equal", "Skalin1", QStringLiteral("25"), QStringLiteral("    0"), 2,
         {QStringLiteral("Wert war außerhalb des gültigen Bereichs!"),
          QStringLiteral("die Eingangswerte müssen unterschiedlich sein!")}},
        {"point on a comma system", "Testin1", QStringLiteral("4.5"), QStringLiteral("    0"), 0,
         {QStringLiteral("Eingabefehler")}, QLatin1Char(',')},
        {"comma on a comma system", "Testin1", QStringLiteral("4,5"), QStringLiteral("  4,5"), 0, {},
         QLatin1Char(',')},
        {"display above 9999", "Skalout2", QStringLiteral("12000"), QStringLiteral(" 9999"), 0, {}},
        {"threshold below -1999, memo emptied", "RelaisOn", QStringLiteral("-2500"),
         QStringLiteral("-1999"), 0, {}},
    };
    for (const Case &c : cases) {
        zor::config::setDecimalSeparator(c.separator);
        child<QPlainTextEdit>("Mem")->clear();
        const int before = m_desktop.beeps;
        typeAndLeave(c.field, c.typed);
        EXPECT_EQ(text(c.field), c.shown) << c.name;
        EXPECT_EQ(m_desktop.beeps - before, c.beeps) << c.name;
        EXPECT_EQ(mem(), c.mem) << c.name;
        typeAndLeave(c.field, c.field == QLatin1String("Skalout2") ? QStringLiteral("2000")
                              : c.field == QLatin1String("RelaisOn") ? QStringLiteral("2000")
                              : c.field == QLatin1String("Skalin1") ? QStringLiteral("0")
                                                                     : QStringLiteral("10"));
    }
}

TEST_F(EditingTest, ThresholdsFollowEachOtherUnderGwnorm)
{
    typeAndLeave("RelaisOff", QStringLiteral("1500"));
    typeAndLeave("RelaisOn", QStringLiteral("1000"));
    EXPECT_EQ(text("RelaisOn"), QStringLiteral(" 1000"));
    EXPECT_EQ(text("RelaisOff"), QStringLiteral(" 1000"));
    typeAndLeave("RelaisOff", QStringLiteral("1800"));
    EXPECT_EQ(text("RelaisOn"), QStringLiteral(" 1800"));
    EXPECT_EQ(text("RelaisOff"), QStringLiteral(" 1800"));
}

TEST_F(EditingTest, EnterInTheTestInputKeepsTheFocus)
{
    auto *testin = child<zor::gui::MaskEdit>("Testin1");
    testin->setFocus(Qt::TabFocusReason);
    testin->selectAll();
    QTest::keyClicks(testin, QStringLiteral("30"));
    const int before = m_desktop.beeps;
    QTest::keyClick(testin, Qt::Key_Return);
    EXPECT_EQ(text("Testin1"), QStringLiteral("   20"));
    EXPECT_EQ(m_desktop.beeps - before, 1);
    EXPECT_EQ(mem(), QStringList{QStringLiteral("Wert war außerhalb des gültigen Bereichs!")});
    EXPECT_EQ(QApplication::focusWidget(), testin);
    EXPECT_EQ(text("Testout1"), QStringLiteral("  2000"));
}

TEST_F(EditingTest, ModeAndPolarityButtonsTakeNoFocusSoNoLeaveHandlerRuns)
{
    auto *skalin1 = child<zor::gui::MaskEdit>("Skalin1");
    skalin1->setFocus(Qt::TabFocusReason);
    skalin1->selectAll();
    QTest::keyClicks(skalin1, QStringLiteral("25"));
    QTest::mouseClick(child<QToolButton>("polaritaet"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>("Grenzwertart"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), skalin1);
    EXPECT_EQ(m_desktop.beeps, 0);
    EXPECT_EQ(text("Skalin1"), QStringLiteral("   25")); // as typed: not yet checked
    EXPECT_EQ(text("polaritaet"), QStringLiteral("+"));
    // The mode report of the cycle's first step.
    EXPECT_EQ(mem(), (QStringList{QStringLiteral("gewähltes Verhalten des Grenzkontaktes:"),
                                   QStringLiteral("  Kontakt ON bei Anzeige <= 2000"),
                                   QStringLiteral("  Kontakt OFF bei Anzeige >= 2000")}));
}

TEST_F(EditingTest, HelpAndAboutBoxesOpenByLanguageAndChangeNothing)
{
    form()->appendMem(QStringLiteral("kept"));
    typeAndLeave("Skalout2", QStringLiteral("1500"));
    const QStringList memBefore = mem();
    const QString fieldBefore = text("Skalout2");
    QStringList opened;
    MainWindow::setModalRunner([&](QDialog &d) {
        opened << d.metaObject()->className();
        d.reject();
    });
    child<QAction>("Hilfe2")->trigger();
    child<QAction>("About1")->trigger();
    EXPECT_EQ(mem(), memBefore);
    const QString bar = form()->helpText();
    child<QAction>("MLanguage")->trigger();
    const QStringList memEnglish = mem();
    child<QAction>("Hilfe2")->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("GermanHelpBox"), QStringLiteral("AboutBox"),
                                   QStringLiteral("EnglishHelpBox")}));
    EXPECT_EQ(text("Skalout2"), fieldBefore);
    EXPECT_EQ(mem(), memEnglish);
    EXPECT_EQ(form()->helpText(), bar);
}

TEST_F(EditingTest, LogoDoubleClickBeepsOnceAndOpensTheWebAddress)
{
    auto *logo = child<QLabel>("Image1");
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(m_desktop.beeps, 0);
    EXPECT_TRUE(m_desktop.urls.isEmpty());
    QTest::mouseDClick(logo, Qt::LeftButton);
    EXPECT_EQ(m_desktop.events, (QStringList{QStringLiteral("<beep>"),
                                              QStringLiteral("url: ") + QString(zor::kMakerWebAddress)}));
    EXPECT_EQ(logo->toolTip(), QString(zor::kMakerWebAddress));
}
