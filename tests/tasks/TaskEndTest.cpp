// What the sequence tells its users besides the dialog: the end of a task, once, when the dialog
// shows it, and the calibration's wish for a display reading.
#include "tests/support/TaskFixture.h"

#include <functional>
#include <optional>

using namespace zor;
using namespace zor::test;

namespace {

// Records each onTaskEnded call together with the dialog's state at that instant: whether the
// repeat button is shown and the info colour. A row can then check that the dialog had already
// switched to its end state when the end was told, not afterwards.
class TaskEnd : public TaskFixture
{
protected:
    struct End
    {
        bool ok;
        bool nochmalShown; // what the dialog offers at that moment
        QColor colour;
    };

    void SetUp() override
    {
        TaskFixture::SetUp();
        form.sequence().onTaskEnded = [this](bool ok) {
            ends.push_back({ok, shown(form.nochmalbutton), infoColour()});
        };
        form.sequence().onReadingWanted = [this](tasks::CalibrationStep step) {
            wanted.push_back(step);
            // The focus is checked inside the callback, so it must already be on the display field
            // when the reading is asked for, not merely later.
            EXPECT_EQ(focused(), form.Anzeige) << "the field takes the reading now";
        };
    }

    // The calibration's readings, each typed and confirmed, each write pass run to its end.
    void calibrate(bool failGainWrite)
    {
        runCalibration([this, failGainWrite] {
            // The gain reading is the second one wanted. Once it has been asked for, the meter is
            // made absent, so the offset's write pass still succeeds and only a write pass after
            // that point fails.
            if (failGainWrite && wanted.size() == 2) meter.noMeter = true;
        });
    }

    std::vector<End> ends;
    std::vector<tasks::CalibrationStep> wanted;
};

TEST_F(TaskEnd, IsToldOnceWhenTheDialogShowsTheEnd)
{
    const QColor white(Qt::white);
    const struct
    {
        const char *name;
        Task task;
        std::function<void()> run;
        std::optional<End> end; // none: the task did not end
    } rows[] = {
        {"read", Task::Read, [this] { runReadAndWrite(); }, End{true, true, kLime}},
        {"write", Task::Write, [this] { runReadAndWrite(); }, End{true, true, kLime}},
        {"calibrate and write", Task::CalibrateAndWrite, [this] { calibrate(false); },
         End{true, true, kLime}},
        {"read pass fails", Task::Write,
         [this] {
             meter.noInterface = true;
             form.weiterbutton->click();
             finishPass();
         },
         End{false, true, kRed}},
        {"write pass fails", Task::Read,
         [this] {
             form.weiterbutton->click();
             finishPass();
             clock.advance(1500);
             meter.noInterface = true;
             finishPass();
         },
         End{false, true, kRed}},
        {"calibration write pass fails", Task::CalibrateAndWrite, [this] { calibrate(true); },
         End{false, true, kRed}},
        {"a configuration the meter cannot hold stops the task at its start", Task::Write,
         [this] {
             // A relay value with a comma is no integer, so the task is refused at its start.
             // Exactly one error is shown, and the end is told with the repeat button hidden and
             // the info colour still white.
             host.rec.relaisOn = QStringLiteral("  1,5");
             form.weiterbutton->click();
             // An ASSERT inside the lambda returns only from the lambda, so the loop still goes on
             // to check the ends.
             ASSERT_EQ(desktop.errors.size(), 1);
         },
         End{false, false, white}},
        {"closed during the read pass", Task::Write,
         [this] {
             form.weiterbutton->click();
             clock.advance(2800);
             // Closing while the read pass is running cancels the task, so the row expects no end
             // at all, even after the pass is run out.
             form.close();
             finishPass();
         },
         std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture. The records, the meter faults and the relay value that one
        // row changes are reset before each row opens the dialog.
        ends.clear();
        wanted.clear();
        desktop.errors.clear();
        meter.noInterface = meter.noMeter = false;
        host.rec.relaisOn = QStringLiteral(" 1000");
        open(row.task);
        row.run();
        ASSERT_EQ(ends.size(), row.end ? 1u : 0u);
        if (row.end) {
            EXPECT_EQ(ends[0].ok, row.end->ok);
            EXPECT_EQ(ends[0].nochmalShown, row.end->nochmalShown);
            EXPECT_EQ(ends[0].colour, row.end->colour);
        }
        // Neither the pause nor the dialog becoming active again tells it once more.
        form.activateWindow();
        QCoreApplication::processEvents();
        clock.advance(5000);
        EXPECT_EQ(ends.size(), row.end ? 1u : 0u);
        form.close();
        clock.advance(3000);
    }
}

// After a failed write, the repeat button starts a new task. Clicking it tells no end by itself,
// and the repeated run then adds its own second end.
TEST_F(TaskEnd, ARepetitionIsANewTaskWithItsOwnEnd)
{
    meter.noInterface = true;
    open(Task::Write);
    form.weiterbutton->click();
    finishPass();
    meter.noInterface = false;
    form.nochmalbutton->click();
    ASSERT_EQ(ends.size(), 1u);
    runReadAndWrite();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_FALSE(ends[0].ok);
    EXPECT_TRUE(ends[1].ok);
}

TEST_F(TaskEnd, TheCalibrationWantsTheOffsetThenTheGainReading)
{
    open(Task::CalibrateAndWrite);
    calibrate(false);
    EXPECT_EQ(wanted, (std::vector{tasks::CalibrationStep::Offset, tasks::CalibrationStep::Gain}));
    // These are the values the calibration tests get from an offset reading of -3 and a gain
    // reading of 1998.
    EXPECT_EQ(form.sequence().block().OffsetReading, -3);
    EXPECT_EQ(form.sequence().block().GainFactor, 8200);
}

} // namespace
