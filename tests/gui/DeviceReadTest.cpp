// A read task through the real task dialog ends in the main window's fields.
#include "tests/gui/MainWindowFixture.h"

#include "gui/TaskDialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

TEST_F(MainWindowFixture, ReadTaskDecodesIntoTheMainWindow)
{
    writeInitFile("4824-1\r\nV6.0\r\nCOM1\r\n4\r\n1\r\n    4\r\n    0\r\n   20\r\n 1000\r\n   12\r\n"
                  "device on\r\nsignal on\r\n  800\r\n  700\r\ngwinv\r\n+\r\n0\r\n\r\n\r\n\r\n");
    start();
    m_clock.advance(1000);
    const std::array<quint16, 16> words = {7,     0,     8300,  2049,  128,   2,     12000, 2948,
                                           48879, 10000, 12000, 10000, 12000, 11000, 10900, 1};
    m_port->meter().setWords(words);
    MainWindow::setModalRunner([&](QDialog &d) {
        auto &task = static_cast<TaskDialog &>(d);
        task.show();
        QCoreApplication::processEvents();
        task.weiterbutton->click();
        for (int i = 0; i < 200 && !task.Fertigbutton->isVisible(); ++i)
            m_clock.advance(100);
        ASSERT_TRUE(task.Fertigbutton->isVisible());
        task.Fertigbutton->click();
    });
    child<QPushButton>("Readbutt")->click();
    EXPECT_EQ(m_port->meter().words(), words); // written back unchanged
    EXPECT_TRUE(child<QRadioButton>("DP2")->isChecked());
    EXPECT_EQ(text("polaritaet"), QStringLiteral("+ / -"));
    EXPECT_EQ(text("Skalin1"), QStringLiteral("    0"));
    EXPECT_EQ(text("Skalin2"), QStringLiteral("   20"));
    EXPECT_EQ(text("Skalout2"), QStringLiteral(" 2000"));
    EXPECT_EQ(text("RelaisOn"), QStringLiteral(" 1000"));
    EXPECT_EQ(text("RelaisOff"), QStringLiteral("  900"));
    EXPECT_EQ(text("Testout1"), QStringLiteral(" 12,00")); // 12 mA → 1200 with two decimals
    EXPECT_TRUE(m_desktop.errors.isEmpty());
}
