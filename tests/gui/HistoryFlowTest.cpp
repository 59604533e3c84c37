// The meter history in the main window: a calibration closed half-way gives the meter its
// words back after a yes, the history window shows a task and hands its words over, and the
// read-back option is kept per user.
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/MeterWords.h"

#include "gui/HistoryWindow.h"
#include "gui/TaskDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

using zor::test::kMeterWords;
const QByteArray kState = "4824-1\r\nV6.0\r\nCOM1\r\n4\r\n1\r\n    4\r\n    0\r\n   20\r\n 1000\r\n"
                          "   12\r\ndevice on\r\nsignal on\r\n  800\r\n  700\r\ngwinv\r\n+\r\n0\r\n\r\n\r\n\r\n";

class HistoryFlow : public MainWindowFixture
{
protected:
    QTemporaryDir m_data;   // the user's data folder: the history
    QTemporaryDir m_config; // the user's settings
    QByteArray m_oldData = qgetenv("XDG_DATA_HOME");
    QByteArray m_oldConfig = qgetenv("XDG_CONFIG_HOME");

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        writeInitFile(kState);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    void startWithMeter()
    {
        start();
        m_clock.advance(1000);
        m_port->meter().setWords(kMeterWords);
    }

    // Runs the clock until the dialog shows what the condition waits for.
    void advanceUntil(const std::function<bool()> &done)
    {
        for (int i = 0; i < 400 && !done(); ++i)
            m_clock.advance(100);
        ASSERT_TRUE(done());
    }

    // The task dialog runs its task to the end and is closed with fertig.
    void runToTheEnd(TaskDialog &task, bool clickOk)
    {
        task.show();
        QCoreApplication::processEvents();
        if (clickOk) task.weiterbutton->click();
        advanceUntil([&] { return task.Fertigbutton->isVisible(); });
        task.Fertigbutton->click();
    }

    std::array<quint16, 16> meterWordsAfterRestart()
    {
        m_clock.advance(3000);
        return m_port->meter().words();
    }

    HistoryWindow *historyWindow() { return form()->findChild<HistoryWindow *>(); }
};

TEST_F(HistoryFlow, ACalibrationClosedHalfWayGivesTheWordsBackAfterAYes)
{
    using Answer = zor::Desktop::Answer;
    const std::array<quint16, 16> startValues = {0, 0, 8192, 2048, 128, 0, 8192, 0,
                                                 0, 0, 0,    0,    0,   0, 0,    0};
    for (Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
        startWithMeter();
        m_desktop.questions.clear();
        m_desktop.answers = {answer};
        int dialogs = 0;
        MainWindow::setModalRunner([&](QDialog &d) {
            auto &task = static_cast<TaskDialog &>(d);
            if (++dialogs == 1) {
                task.show();
                QCoreApplication::processEvents();
                task.weiterbutton->click();
                advanceUntil([&] { return task.Anzeige->isVisible(); }); // the offset step
                task.close();
            } else {
                runToTheEnd(task, false); // it starts by itself
            }
        });
        child<QPushButton>("KalParButt")->click();
        ASSERT_EQ(m_desktop.questions.size(), 1);
        EXPECT_TRUE(m_desktop.questions[0].contains(QStringLiteral("nicht abgeschlossen")));
        if (answer == Answer::Yes) {
            EXPECT_EQ(dialogs, 2);
            EXPECT_EQ(meterWordsAfterRestart(), kMeterWords);
        } else {
            EXPECT_EQ(dialogs, 1);
            EXPECT_TRUE(mem().last().startsWith(QStringLiteral(
                "Das Gerät hält die zuletzt geschriebenen Wörter (0 0 8192 2048 128 0 8192")));
            EXPECT_EQ(meterWordsAfterRestart(), startValues);
        }
        m_windows.reset();
    }
}

TEST_F(HistoryFlow, TheHistoryWindowShowsATaskAndHandsItsWordsOver)
{
    startWithMeter();
    MainWindow::setModalRunner([&](QDialog &d) { runToTheEnd(static_cast<TaskDialog &>(d), true); });
    child<QPushButton>("Skalbutt")->click(); // 4 … 20 mA onto 0 … 1000, no decimal point
    ASSERT_NE(meterWordsAfterRestart(), kMeterWords);

    child<QAction>("MenueVerlauf")->trigger();
    HistoryWindow *window = historyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto *list = window->findChild<QTableWidget *>(QStringLiteral("RecordList"));
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Parametrieren"));
    EXPECT_EQ(list->item(0, 6)->text(), QStringLiteral("erledigt"));
    auto *comparison = window->findChild<QTableWidget *>(QStringLiteral("Comparison"));
    QStringList marked;
    for (int row = 0; row < comparison->rowCount(); ++row)
        if (comparison->item(row, 1)->font().bold()) marked << comparison->item(row, 0)->text();
    EXPECT_EQ(marked, (QStringList{QStringLiteral("Eingangssignal 1"), QStringLiteral("Anzeige 1"), QStringLiteral("Anzeige 2"),
                                   QStringLiteral("Nullpunkt: Anzeige bei Eingang 0 (Wort 1)"),
                                   QStringLiteral("Steigung (Wort 3)"),
                                   QStringLiteral("Dezimalpunkt"), QStringLiteral("Grenzwert EIN"),
                                   QStringLiteral("Grenzwert AUS"),
                                   QStringLiteral("Kontakt schaltet ein bei (Wort 6)"),
                                   QStringLiteral("Kontakt schaltet aus bei (Wort 7)"),
                                   QStringLiteral("Kontakt-Art"),
                                   QStringLiteral("Anzeige (Polarität)")}));

    window->findChild<QPushButton *>(QStringLiteral("TakeFoundButton"))->click();
    EXPECT_TRUE(child<QRadioButton>("DP2")->isChecked());
    EXPECT_EQ(text("Skalout2"), QStringLiteral(" 2000"));
    EXPECT_EQ(text("RelaisOn"), QStringLiteral(" 1000"));
    EXPECT_TRUE(mem().last().startsWith(QStringLiteral("Gerätedaten wie vorgefunden aus dem Verlauf")));

    // The report of the record, then the restore of its words as found.
    const QString report = m_data.filePath(QStringLiteral("report.pdf"));
    m_desktop.fileNames = {report};
    window->findChild<QPushButton *>(QStringLiteral("ReportButton"))->click();
    EXPECT_TRUE(QFile::exists(report));
    EXPECT_EQ(mem().last(), QStringLiteral("Bericht gespeichert: ") + report);
    window->findChild<QPushButton *>(QStringLiteral("RestoreButton"))->click();
    EXPECT_EQ(meterWordsAfterRestart(), kMeterWords);
    ASSERT_EQ(list->rowCount(), 2) << "the restore is recorded too";
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Wiederherstellen"));

    child<QAction>("MLanguage")->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("history"));
    EXPECT_EQ(list->item(1, 2)->text(), QStringLiteral("write"));
    EXPECT_EQ(child<QAction>("MenueVerlauf")->text(), QStringLiteral("&history…"));
    EXPECT_TRUE(m_desktop.errors.isEmpty());
}

// 0 … 10 V onto 0 … 22 with both thresholds at -1647: below anything the meter measures. The
// write goes through with both raw thresholds at 0; the task dialog says what it always says,
// the history notes it.
TEST_F(HistoryFlow, AThresholdBeyondTheMeterIsWrittenLimitedAndNotedInTheHistory)
{
    writeInitFile("4824-1\r\nV6.0\r\nCOM1\r\n4\r\n4\r\n    0\r\n    0\r\n   10\r\n   22\r\n"
                  "   10\r\ndevice on\r\nsignal on\r\n-1647\r\n-1647\r\ngwnorm\r\n"
                  "+ / -\r\n0\r\n\r\n\r\n\r\n");
    startWithMeter();
    QString info;
    MainWindow::setModalRunner([&](QDialog &d) {
        auto &task = static_cast<TaskDialog &>(d);
        task.show();
        QCoreApplication::processEvents();
        task.weiterbutton->click();
        advanceUntil([&] { return task.Fertigbutton->isVisible(); });
        info = task.Info->toPlainText();
        task.Fertigbutton->click();
    });
    child<QPushButton>("Skalbutt")->click();
    const std::array<quint16, 16> words = meterWordsAfterRestart();
    EXPECT_EQ(words[6], 0);
    EXPECT_EQ(words[7], 0);
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join(u'\n').toStdString();
    EXPECT_TRUE(info.endsWith(
        QStringLiteral("Das Gerät wurde mit den Vorgabewerten erfolgreich parametriert!")))
        << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("Geräte-Einheiten"))) << info.toStdString();

    child<QAction>("MenueVerlauf")->trigger();
    const QString details = historyWindow()->findChild<QLabel *>(QStringLiteral("Details"))->text();
    EXPECT_TRUE(details.contains(QStringLiteral(
        "Grenzwert ON (RelaisOn) = -1647 liegt außerhalb dessen, was das Gerät messen kann")))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("Wort 7 = 0 geschrieben")))
        << details.toStdString();
}

TEST_F(HistoryFlow, TheReadBackOptionIsKeptPerUser)
{
    start();
    auto *option = child<QAction>("MenuePruefen");
    EXPECT_FALSE(option->isChecked()) << "off by default";
    EXPECT_FALSE(form()->verifyAfterWrite());
    option->trigger();
    EXPECT_TRUE(form()->verifyAfterWrite());
    m_windows.reset();
    start();
    EXPECT_TRUE(child<QAction>("MenuePruefen")->isChecked());
}

} // namespace
