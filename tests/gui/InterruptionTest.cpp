// The window told to stop by a real signal: a write under way stops, the meter gets its words as
// found back, both tasks are recorded, initdig.txt is written as at a close, and the program
// ends with 128 + the signal's number.
#include "tests/gui/MainWindowFixture.h"

#include "gui/Interruption.h"
#include "gui/TaskDialog.h"
#include "history/HistoryStore.h"
#include "platform/Language.h"
#include "platform/SignalWatch.h"
#include "tasks/TaskTexts.h"
#include "tests/support/MeterWords.h"

#include <QPushButton>

#include <csignal>
#include <optional>

namespace {

// Twenty CR LF-ended lines in initdig.txt's layout, the same count the tests expect after the
// exit. They are written before start() so the window restores from them instead of asking for a
// port.
const QByteArray kState = "4824-1\r\nV6.0\r\nCOM1\r\n4\r\n1\r\n    4\r\n    0\r\n   20\r\n 1000\r\n"
                          "   12\r\ndevice on\r\nsignal on\r\n  800\r\n  700\r\ngwinv\r\n+\r\n0\r\n"
                          "\r\n\r\n\r\n";

class InterruptedWindow : public MainWindowFixture
{
protected:
    QTemporaryDir m_data; // the user's data folder: the history
    // Read when the fixture object is built, before SetUp points XDG_DATA_HOME at m_data, so
    // TearDown can put the caller's value back.
    QByteArray m_oldData = qgetenv("XDG_DATA_HOME");
    // Stays empty until the Interruption calls its exit callback. The tests wait on has_value()
    // and then check 128 + the signal's number.
    std::optional<int> m_exitCode;
    // Every line the Interruption reports through onLine, in order, so a test can check both a
    // line in the middle and the last one.
    QStringList m_said;
    std::unique_ptr<Interruption> m_interruption;
    std::unique_ptr<zor::SignalWatch> m_watch;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Set before start() so the HistoryStore the window writes to and the one the test reads
        // both live in m_data.
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        writeInitFile(kState);
        start();
        // 1000 ms is past the 400 and 600 ms steps after activation at which the switches unlock.
        m_clock.advance(1000);
        m_port->meter().setWords(zor::test::kMeterWords);
        // As the program wires them.
        m_interruption = std::make_unique<Interruption>(*m_windows, *m_link,
                                                        [this](int code) { m_exitCode = code; });
        m_interruption->onLine = [this](const QString &line) { m_said << line; };
        m_watch = std::make_unique<zor::SignalWatch>();
        // SignalWatch hands each signal and its count to take(). The exit callback above only
        // records the code, so the test process keeps running.
        m_watch->onSignal = [this](int signal, int count) { m_interruption->take(signal, count); };
    }
    void TearDown() override
    {
        // The watch goes first so no signal reaches a destroyed Interruption. Both go before the
        // base TearDown resets the windows and link they hold references to.
        m_watch.reset();
        m_interruption.reset();
        MainWindowFixture::TearDown();
        qputenv("XDG_DATA_HOME", m_oldData);
    }

    void advanceUntil(const std::function<bool()> &done)
    {
        // At most 600 steps of 100 ms, 60 000 ms of virtual time, before the assertion fails.
        for (int i = 0; i < 600 && !done(); ++i) {
            m_clock.advance(100);
            QCoreApplication::processEvents(); // also when no timer of ours is due
        }
        ASSERT_TRUE(done());
    }
};

TEST_F(InterruptedWindow, ASignalDuringAWriteGivesTheMeterItsWordsBackAndClosesAsAtAClose)
{
    // Removed so the 20-line count below can only come from the save on the way out.
    QFile::remove(m_dir.filePath(QStringLiteral("initdig.txt")));
    MainWindow::setModalRunner([&](QDialog &d) {
        auto &task = static_cast<TaskDialog &>(d);
        task.show();
        QCoreApplication::processEvents();
        // weiterbutton starts the write. The wait holds until at least 53 entries have gone to the
        // meter, so SIGTERM arrives while the write is under way.
        task.weiterbutton->click();
        advanceUntil([&] { return m_port->meter().written.size() >= 33 + 20; }); // the write frame
        ::raise(SIGTERM);
        // The runner returns only once the interruption has closed the task dialog.
        advanceUntil([&] { return !task.isVisible(); });
    });
    child<QPushButton>("Skalbutt")->click();
    advanceUntil([&] { return m_exitCode.has_value(); });
    // 143 = 128 + 15, SIGTERM's number.
    EXPECT_EQ(*m_exitCode, 143);
    EXPECT_FALSE(form()->isVisible());
    EXPECT_EQ(initFile().count("\r\n"), 20) << "written as at a close";
    EXPECT_TRUE(m_desktop.questions.isEmpty()) << "nobody is asked on the way out";
    // The meter's words, whether still pending or already applied, must match those set in SetUp.
    EXPECT_EQ(m_port->meter().pendingWords().value_or(m_port->meter().words()),
              zor::test::kMeterWords);
    EXPECT_TRUE(m_said.join(u'\n').contains(QStringLiteral("COM1: unterbrochen durch SIGTERM")))
        << m_said.join(u'\n').toStdString();
    EXPECT_EQ(m_said.last(), zor::tasks::givenBack());

    // Read from m_data through XDG_DATA_HOME: first the finished restore, then the interrupted
    // write.
    const auto records = zor::history::HistoryStore().list();
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[1].interrupted);
    EXPECT_EQ(records[1].task, zor::history::TaskName::Write);
    // Said once, and in the language of whoever reads the history.
    EXPECT_TRUE(zor::history::resultText(records[1]).startsWith(QStringLiteral("unterbrochen durch SIGTERM")))
        << zor::history::resultText(records[1]).toStdString();
    // resultText follows zor::Language at the moment it is called, so one stored record reads in
    // either language. The old value is put back afterwards.
    const int language = zor::Language;
    zor::Language = 1;
    EXPECT_TRUE(zor::history::resultText(records[1]).startsWith(QStringLiteral("interrupted by SIGTERM")))
        << zor::history::resultText(records[1]).toStdString();
    zor::Language = language;
    EXPECT_TRUE(records[0].done);
    EXPECT_EQ(records[0].task, zor::history::TaskName::Restore);
}

TEST_F(InterruptedWindow, ASignalWithoutATaskClosesAsAtAClose)
{
    QFile::remove(m_dir.filePath(QStringLiteral("initdig.txt")));
    ::raise(SIGINT);
    advanceUntil([&] { return m_exitCode.has_value(); });
    // 130 = 128 + 2, SIGINT's number.
    EXPECT_EQ(*m_exitCode, 130);
    EXPECT_EQ(initFile().count("\r\n"), 20);
    // No task ran, so nothing is recorded.
    EXPECT_TRUE(zor::history::HistoryStore().list().isEmpty());
}

} // namespace
