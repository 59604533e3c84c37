// The end of a task, told once when the task shows it, and the calibration's wish for a display
// reading.
#include "tests/support/SequenceFixture.h"

#include <functional>
#include <optional>

using namespace zor;
using namespace zor::test;
using tasks::Phase;
using tasks::TaskKind;
using tasks::Verdict;

namespace {

class TaskEnd : public SequenceFixture
{
protected:
    struct End
    {
        bool ok;
        Phase phase; // what the task offers at that moment
        Verdict verdict;
    };

    // The calibration's readings, each entered and confirmed, each write pass run to its end.
    void calibrate(bool failGainWrite)
    {
        runCalibration([this, failGainWrite] {
            if (failGainWrite && told.wanted.size() == 2) meter.noMeter = true;
        });
    }
};

TEST_F(TaskEnd, IsToldOnceWhenTheTaskShowsItsEnd)
{
    const struct
    {
        const char *name;
        TaskKind task;
        std::function<void()> run;
        std::optional<End> end; // none: the task did not end
    } rows[] = {
        {"read", TaskKind::Read, [this] { runReadAndWrite(); },
         End{true, Phase::Finished, Verdict::Succeeded}},
        {"write", TaskKind::Write, [this] { runReadAndWrite(); },
         End{true, Phase::Finished, Verdict::Succeeded}},
        {"calibrate and write", TaskKind::CalibrateAndWrite, [this] { calibrate(false); },
         End{true, Phase::Finished, Verdict::Succeeded}},
        {"read pass fails", TaskKind::Write,
         [this] {
             meter.noInterface = true;
             sequence.start();
             finishPass();
         },
         End{false, Phase::Failed, Verdict::Failed}},
        {"write pass fails", TaskKind::Read,
         [this] {
             sequence.start();
             finishPass();
             clock.advance(1500);
             meter.noInterface = true;
             finishPass();
         },
         End{false, Phase::Finished, Verdict::Failed}},
        {"calibration write pass fails", TaskKind::CalibrateAndWrite, [this] { calibrate(true); },
         End{false, Phase::Failed, Verdict::Failed}},
        {"a configuration the meter cannot hold stops the task at its start", TaskKind::Write,
         [this] {
             rec.relaisOn = QStringLiteral("  1,5");
             sequence.start();
             ASSERT_EQ(told.errors.size(), 1);
         },
         End{false, Phase::Asking, Verdict::Working}},
        {"closed during the read pass", TaskKind::Write,
         [this] {
             sequence.start();
             clock.advance(2800);
             sequence.close();
             finishPass();
         },
         std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        told = RecordingObserver{};
        meter.noInterface = meter.noMeter = false;
        rec.relaisOn = QStringLiteral(" 1000");
        prepare(row.task);
        row.run();
        std::vector<End> ends;
        for (const RecordingObserver::End &e : told.ends)
            if (!e.stopped) ends.push_back({e.ok, e.phase, e.verdict});
        ASSERT_EQ(ends.size(), row.end ? 1u : 0u);
        if (row.end) {
            EXPECT_EQ(ends[0].ok, row.end->ok);
            EXPECT_EQ(ends[0].phase, row.end->phase);
            EXPECT_EQ(ends[0].verdict, row.end->verdict);
        }
        // Neither the pause nor anything later tells it once more.
        clock.advance(5000);
        EXPECT_EQ(told.ends.size(), ends.size() + (row.end ? 0u : 1u));
        sequence.close();
        clock.advance(3000);
    }
}

TEST_F(TaskEnd, ARepetitionIsANewTaskWithItsOwnEnd)
{
    meter.noInterface = true;
    prepare(TaskKind::Write);
    sequence.start();
    finishPass();
    meter.noInterface = false;
    prepare(TaskKind::Write);
    ASSERT_EQ(told.ends.size(), 1u);
    runReadAndWrite();
    ASSERT_EQ(told.ends.size(), 2u);
    EXPECT_FALSE(told.ends[0].ok);
    EXPECT_TRUE(told.ends[1].ok);
}

TEST_F(TaskEnd, ATaskStoppedBeforeItsEndIsToldWhy)
{
    const struct
    {
        const char *name;
        std::function<void()> stop;
        const char *why;
    } rows[] = {
        {"closed", [this] { sequence.close(); }, "vor dem Ende der Aufgabe geschlossen"},
        {"prepared anew", [this] { prepare(TaskKind::Write); },
         "vor dem Ende der Aufgabe geschlossen"},
        {"cancelled", [this] { sequence.cancel(QStringLiteral("the input ended")); },
         "the input ended"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        told = RecordingObserver{};
        prepare(TaskKind::Write);
        sequence.start();
        finishPass();
        row.stop();
        ASSERT_EQ(told.ends.size(), 1u);
        EXPECT_TRUE(told.ends[0].stopped);
        EXPECT_EQ(told.ends[0].failure, QString::fromUtf8(row.why));
        clock.advance(5000);
        EXPECT_FALSE(cycle.running()) << "no write pass after the stop";
        sequence.close();
        EXPECT_EQ(told.ends.size(), 1u);
    }
}

TEST_F(TaskEnd, TheCalibrationWantsTheOffsetThenTheGainReading)
{
    prepare(TaskKind::CalibrateAndWrite);
    calibrate(false);
    EXPECT_EQ(told.wanted,
              (std::vector{tasks::CalibrationStep::Offset, tasks::CalibrationStep::Gain}));
    EXPECT_EQ(sequence.block().OffsetReading, -3);
    EXPECT_EQ(sequence.block().GainFactor, 8200);
}

} // namespace
