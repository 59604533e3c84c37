// Read and write tasks through the task dialog and the transfer window, their checks and
// failures, closing, and the two rules: one evaluation per pass, no pass the user did not start.
#include "tests/support/TaskFixture.h"

#include "meter/DeviceBlock.h"

using namespace zor;
using namespace zor::test;
using config::ContactMode;

namespace {

// Compared as it stands in both languages, not through T().
const QString kInterfaceOk = QStringLiteral("Interface... O.K.");

// A line of Info: the interface check, an entry's text (with the port name), or a line as it is.
struct InfoLine
{
    // kind decides how shown() builds the line; entry is read only by Text and WithPort, line only
    // by Literal.
    enum class Kind { InterfaceOk, Text, WithPort, Literal } kind;
    Text entry = Text::WindowTitle;
    const char *line = "";

    static InfoLine interfaceOk() { return {Kind::InterfaceOk}; }
    static InfoLine text(Text e) { return {Kind::Text, e}; }
    static InfoLine withPort(Text e) { return {Kind::WithPort, e}; }
    static InfoLine literal(const char *l) { return {Kind::Literal, Text::WindowTitle, l}; }
    QString shown() const
    {
        switch (kind) {
        case Kind::InterfaceOk:
            return kInterfaceOk;
        case Kind::Text:
            return T(entry);
        case Kind::WithPort:
            return com1(entry);
        case Kind::Literal:
            break;
        }
        // Reached by Literal, which breaks out of the switch; the line is read as UTF-8 so
        // non-ASCII text such as "lässt" comes out right.
        return QString::fromUtf8(line);
    }
};

using DialogTest = TaskFixture;

TEST_F(DialogTest, ShowingAsksTheQuestionOfTheTask)
{
    // Each row pairs a task with the question shown on opening and the caption shown once it runs.
    const struct
    {
        Task task;
        Text question;
        Text running;
    } rows[] = {
        // clang-format off
        {Task::Read, Text::QuestionRead, Text::TaskRead},
        {Task::Write, Text::QuestionWrite, Text::TaskWrite},
        {Task::CalibrateAndWrite, Text::QuestionCalibrateAndWrite, Text::TaskCalibrateAndWrite},
        // clang-format on
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(T(row.question).toStdString());
        open(row.task);
        EXPECT_EQ(form.tasklabel->text(), T(row.question));
        EXPECT_TRUE(shown(form.weiterbutton));
        EXPECT_TRUE(shown(form.Abbruchbutton));
        EXPECT_TRUE(shown(form.Fertigbutton));
        EXPECT_FALSE(shown(form.nochmalbutton));
        EXPECT_FALSE(shown(form.KalPan));
        EXPECT_EQ(focused(), form.weiterbutton);
        EXPECT_EQ(form.Abbruchbutton->text(), T(Text::CancelCaption));
        EXPECT_EQ(form.KalPan->text(), T(Text::ReadTheDisplay));
        // By the time the dialog shows, the port is open and the meter has supply and calibration
        // signal, before o.k. is pressed.
        EXPECT_TRUE(port.isOpen());
        EXPECT_TRUE(meter.powered());
        EXPECT_TRUE(meter.calibrationSignal());

        form.weiterbutton->click();
        EXPECT_EQ(form.tasklabel->text(), T(row.running));
        // Label1 shows the read caption for every task because each begins with a read pass.
        EXPECT_EQ(form.Label1->text(), T(Text::TaskRead));
        EXPECT_EQ(info(), QStringList{com1(Text::ReadingFrom)});
        EXPECT_FALSE(shown(form.weiterbutton));
        EXPECT_FALSE(shown(form.Fertigbutton));
        EXPECT_TRUE(transferWindow.isVisible());
        // The read pass expects 66 reply bytes; the write pass of a read task expects 130.
        EXPECT_EQ(cycle.ExpectedCount, 66);
        finishPass();
        form.close();
        // Closing and letting 3 s pass ends the task before the next row opens a new one.
        clock.advance(3000);
    }
}

// ---- read ----

struct ReadCase
{
    const char *name;
    meter::Words words;
    // In every row this equals word 5 of the row's words.
    int decimalPoint;
    bool plusOnly;
    ContactMode mode;
    Fields fields;
};

// clang-format off
const ReadCase kReadCases[] = {
    {"polarity both, dp 2, 0 to 20 as 0 to 2000", {0, 0, 0, 0, 128, 2, 12000, 0, 0, 10000, 12000, 10000, 12000, 11000, 10900, 0}, 2, false, ContactMode::Norm, {q("    0"), q("   20"), q("    0"), q(" 2000"), q(" 1000"), q("  900")}},
    {"calibrated meter with word 8", {65533, 0, 8200, 2049, 192, 0, 3048, 3048, 48879, 10400, 12000, 9500, 11500, 10700, 10700, 1}, 0, false, ContactMode::Inv, {q("    4"), q("   20"), q(" -500"), q(" 1500"), q("  700"), q("  700")}},
    {"gwno with bit 6", {0, 0, 8192, 2049, 64, 3, 5000, 4500, 1, 10000, 11000, 10000, 19999, 12000, 10500, 1}, 3, true, ContactMode::No, {q("    0"), q("   10"), q("    0"), q(" 9999"), q(" 2000"), q("  500")}},
};
// clang-format on

class ReadTask : public TaskFixture, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadTask, WritesTheWordsBackThenTakesThemOver)
{
    const ReadCase &c = GetParam();
    meter.setWords(c.words);
    open(Task::Read);
    form.weiterbutton->click();
    // Only the read pass has run here; the taking-over is checked after the write-back below.
    finishPass();

    EXPECT_EQ(info(), (QStringList{com1(Text::ReadingFrom), kInterfaceOk, T(Text::ConnectionOk),
                                   T(Text::DataOk)}));
    EXPECT_EQ(infoColour(), kLime);
    EXPECT_EQ(form.sequence().block().ReadWords, c.words);
    // The words are stored in the block, but the record is not decoded until the write-back has
    // succeeded.
    EXPECT_EQ(host.decoded, 0) << "nothing is taken over before the words went back";

    // The 1500 ms pause starts the write pass that sends the read words back, with the Info colour
    // reset to white.
    clock.advance(1500);
    EXPECT_EQ(info(), (QStringList{T(Text::Reprogram), com1(Text::WriteDataTo)}));
    EXPECT_EQ(form.Label1->text(), T(Text::Reprogram));
    EXPECT_EQ(infoColour(), QColor(Qt::white));
    EXPECT_EQ(cycle.ExpectedCount, 130);
    finishPass();

    EXPECT_EQ(info(), (QStringList{T(Text::ReadTakenOver), T(Text::RoundingErrors)}));
    EXPECT_EQ(infoColour(), kLime);
    EXPECT_EQ(form.Label1->text(), QString());
    EXPECT_TRUE(shown(form.nochmalbutton));
    EXPECT_TRUE(shown(form.Fertigbutton));
    EXPECT_EQ(focused(), form.Fertigbutton);
    // Decoded exactly once, after the write-back.
    EXPECT_EQ(host.decoded, 1);
    EXPECT_EQ(host.rec.decimalPoint, c.decimalPoint);
    EXPECT_EQ(host.rec.plusOnly, c.plusOnly);
    EXPECT_EQ(host.rec.contactMode, c.mode);
    EXPECT_EQ(fieldsOf(host.rec), c.fields);
    // The read words went back as they were, so a read leaves the meter's words unchanged.
    EXPECT_EQ(meterWordsAfterRestart(), c.words) << "words written back unchanged";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTask, ::testing::ValuesIn(kReadCases), RowName());

TEST_F(DialogTest, AReadOfWordsNoConfiguredMeterHoldsIsTakenOverWithAWarning)
{
    // Word 5 out of its range and word 9 at its largest value; the read is still taken over, with
    // a warning per such value.
    meter::Words garbled = kMeterWords;
    garbled[5] = 255;   // decimal point
    garbled[9] = 65535; // Skalin1 555,35
    meter.setWords(garbled);
    Language = 1;
    open(Task::Read);
    runReadAndWrite();
    const QStringList lines = info();
    // Five lines: two of the normal result, a warning header and one line per out-of-range word;
    // the size check keeps lines[4] in bounds.
    ASSERT_EQ(lines.size(), 5) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Warning: the device holds values")));
    EXPECT_EQ(lines[3],
              QStringLiteral("decimal point (DecimalPoint, word 5) = 255, allowed: 0 … 4"));
    EXPECT_EQ(lines[4],
              QStringLiteral("input signal (1) (Skalin1, word 9) = 555,35, allowed: -100 … 100"));
    // Decoded once despite the warnings.
    EXPECT_EQ(host.decoded, 1);
}

TEST_F(DialogTest, EnglishReadResultHasAnEmptySecondLine)
{
    // In English (1) the second result line is empty where the German result shows the rounding
    // line.
    Language = 1;
    open(Task::Read);
    runReadAndWrite();
    EXPECT_EQ(info(), (QStringList{QStringLiteral("received configuration transfered to desktop"),
                                   QString()}));
}

// ---- write ----

struct WriteCase
{
    const char *name;
    // Display values written into the record before the task opens.
    qint32 zero, fullScale;
    const char *relaisOn, *relaisOff;
    ContactMode mode;
    bool plusOnly;
    // Maps a word index to its expected value; words a row does not list are not checked by that
    // row.
    std::map<int, quint16> words;
};

// clang-format off
const WriteCase kWriteCases[] = {
    {"plain 0 to 2000", 0, 2000, " 1000", "  900", ContactMode::Norm, false, {{1, 0}, {3, 2049}, {4, 128}, {6, 3048}, {7, 2948}, {13, 11000}, {14, 10900}}},
    {"negative zero point", -100, 1900, " 1000", "  900", ContactMode::Norm, false, {{1, 100}, {3, 2049}}},
    {"slope clamps at 32767", 0, 31999, "    0", "    0", ContactMode::Norm, false, {{3, 32767}}},
    {"slope clamps at -32767", 0, -32000, "    0", "    0", ContactMode::Norm, false, {{3, 32770}}},
    {"gwno", 0, 2000, " 1000", "  900", ContactMode::No, false, {{6, 5000}, {7, 4500}}},
    {"gwinv", 0, 2000, " 1000", " 1000", ContactMode::Inv, false, {{4, 192}, {6, 3048}, {7, 3048}}},
    {"polarity plus", 0, 2000, " 1000", "  900", ContactMode::Norm, true, {{4, 0}}},
    {"negative thresholds", 0, 2000, "-1999", "-1999", ContactMode::Norm, false, {{6, 50}, {7, 50}, {13, 8001}, {14, 8001}}},
};
// clang-format on

class WriteTask : public TaskFixture, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(WriteTask, MeterHoldsTheEncodedConfiguration)
{
    const WriteCase &c = GetParam();
    host.rec.zeroDisplay = c.zero;
    host.rec.fullScaleDisplay = c.fullScale;
    host.rec.relaisOn = QString::fromLatin1(c.relaisOn);
    host.rec.relaisOff = QString::fromLatin1(c.relaisOff);
    host.rec.contactMode = c.mode;
    host.rec.plusOnly = c.plusOnly;
    open(Task::Write);
    form.weiterbutton->click();
    finishPass();
    // The pause between read and write pass.
    clock.advance(1500);
    // The write pass begins with these two lines, as in the read task's write-back.
    EXPECT_EQ(info(), (QStringList{T(Text::WriteConfiguration), com1(Text::WriteDataTo)}));
    finishPass();

    EXPECT_EQ(info(), QStringList{T(Text::WriteSucceeded)});
    EXPECT_EQ(infoColour(), kLime);
    EXPECT_EQ(focused(), form.Fertigbutton);
    const meter::Words words = meterWordsAfterRestart();
    for (const auto &[word, value] : c.words)
        EXPECT_EQ(words[word], value) << "word " << word;
    // Offset, gain and word 8 come from the meter's own words, not from the record.
    EXPECT_EQ(words[0], kMeterWords[0]) << "offset kept";
    EXPECT_EQ(words[2], kMeterWords[2]) << "gain kept";
    EXPECT_EQ(words[8], kMeterWords[8]) << "word 8 kept";
    // Word 15 ends up 1 in every row.
    EXPECT_EQ(words[15], 1);
    // A write task never decodes into the record.
    EXPECT_EQ(host.decoded, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteTask, ::testing::ValuesIn(kWriteCases), RowName());

TEST_F(DialogTest, SupplyIsCycledAfterTheLastPass)
{
    open(Task::Write);
    runReadAndWrite();
    // Events from one millisecond after this moment belong to the pause that follows the last
    // pass.
    const qint64 end = clock.nowMs();
    clock.advance(2000);
    // The cycle's end closed the port. The pause opens it (with the remembered levels: DTR on,
    // RTS off), sets the signal on and the supply off, and half a second later on again.
    const std::vector<sim::LineEvent> expected = {{end + 1000, 'D', true},
                                                  {end + 1000, 'R', true},
                                                  {end + 1000, 'D', false},
                                                  {end + 1500, 'D', true}};
    // Nothing follows end + 1500 within the 2 s, so the supply is cycled once.
    EXPECT_EQ(linesSince(end + 1), expected);
}

// ---- failures ----

struct FailureCase
{
    const char *name;
    // Puts the fault into the port or its meter before the dialog opens; the read pass expects 66
    // reply bytes, so dropping reply 64 leaves 65 and two extra after reply 65 make 68, both
    // rejected, while ReplyCountsAroundTheExpectedOne shows one extra byte is still accepted.
    std::function<void(sim::VirtualMeterPort &)> breakIt;
    // The Info lines after the read pass.
    std::vector<InfoLine> lines;
};

// clang-format off
const FailureCase kFailureCases[] = {
    {"no interface", [](auto &p) { p.meter().noInterface = true; }, {InfoLine::withPort(Text::NoInterfaceAt)}},
    {"no meter", [](auto &p) { p.meter().noMeter = true; }, {InfoLine::interfaceOk(), InfoLine::text(Text::TransmissionError)}},
    {"wrong acknowledgement", [](auto &p) { p.meter().acknowledgement = 0x55; }, {InfoLine::interfaceOk(), InfoLine::text(Text::TransmissionError)}},
    {"65 reply bytes", [](auto &p) { p.meter().dropReplies = {64}; }, {InfoLine::interfaceOk(), InfoLine::text(Text::ConnectionOk), InfoLine::text(Text::ReceiveError)}},
    {"68 reply bytes", [](auto &p) { p.meter().extraAfterReply = {{65, 2}}; }, {InfoLine::interfaceOk(), InfoLine::text(Text::ConnectionOk), InfoLine::text(Text::ReceiveError)}},
    {"port vanishes", [](auto &p) { p.vanishAfter(10, sim::VirtualMeterPort::Vanish::IoFails); }, {InfoLine::interfaceOk(), InfoLine::text(Text::ConnectionOk), InfoLine::text(Text::ReceiveError)}},
    {"port cannot be opened", [](auto &p) { p.cannotOpen = {1}; }, {InfoLine::withPort(Text::NoInterfaceAt), InfoLine::literal("COM1: virtual meter lässt sich nicht öffnen: device cannot be opened")}},
};
// clang-format on

class FailedRead : public TaskFixture, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FailedRead, IsReportedRedAndCanBeRepeated)
{
    const FailureCase &c = GetParam();
    // The fault is set before opening, so even the port's opening can fail.
    c.breakIt(port);
    open(Task::Read);
    form.weiterbutton->click();
    finishPass();

    QStringList expected = {com1(Text::ReadingFrom)};
    for (const InfoLine &l : c.lines)
        expected << l.shown();
    EXPECT_EQ(info(), expected);
    // Red Info and only repetition offered; Fertig hides after a failed read.
    EXPECT_EQ(infoColour(), kRed);
    EXPECT_TRUE(shown(form.nochmalbutton));
    EXPECT_FALSE(shown(form.Fertigbutton));
    EXPECT_EQ(focused(), form.nochmalbutton);

    // No pause after a failure: no supply switching, no write pass.
    const qint64 end = clock.nowMs();
    clock.advance(5000);
    EXPECT_FALSE(cycle.running());
    // No line events follow the failure, so there is no pause and no supply switching.
    EXPECT_TRUE(linesSince(end + 1).empty());

    // Repeating with the fault gone reads again from the start.
    meter.noInterface = meter.noMeter = false;
    meter.acknowledgement.reset();
    meter.dropReplies.clear();
    meter.extraAfterReply.clear();
    port.cannotOpen.clear();
    // Brings back a port that vanished in the "port vanishes" row.
    port.reappear();
    form.nochmalbutton->click();
    EXPECT_EQ(form.tasklabel->text(), T(Text::QuestionRead));
    EXPECT_TRUE(shown(form.weiterbutton));
    EXPECT_FALSE(shown(form.nochmalbutton));
    // Repeating returns to the question with white Info before the new run.
    EXPECT_EQ(infoColour(), QColor(Qt::white));
    runReadAndWrite();
    EXPECT_EQ(info(), (QStringList{T(Text::ReadTakenOver), T(Text::RoundingErrors)}));
    EXPECT_EQ(host.rec.relaisOn, QStringLiteral(" 1000"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRead, ::testing::ValuesIn(kFailureCases), RowName());

TEST_F(DialogTest, ReplyCountsAroundTheExpectedOne)
{
    const struct
    {
        int extraBytes;
        bool ok;
    } rows[] = {{0, true}, {1, true}, {2, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.extraBytes);
        // Cleared first so an earlier row's extras do not stay in effect.
        meter.extraAfterReply.clear();
        if (row.extraBytes > 0) meter.extraAfterReply = {{65, row.extraBytes}};
        open(Task::Read);
        form.weiterbutton->click();
        finishPass();
        // RecCount counts every byte received, extras included.
        EXPECT_EQ(cycle.RecCount, 66 + row.extraBytes);
        EXPECT_EQ(form.sequence().state().verdict == tasks::Verdict::Succeeded, row.ok);
        form.close();
        clock.advance(3000);
    }
}

TEST_F(DialogTest, PortThatCannotBeOpenedIsReportedInTheMainMemoOnlyWhenOpening)
{
    port.cannotOpen = {1};
    open(Task::Write);
    // A port that cannot be opened logs three lines in the main memo: cannot be opened, perhaps in
    // use, and the port's own error.
    const QStringList opening = {
        QStringLiteral("COM1") + T(Text::CannotBeOpened),
        QStringLiteral("COM1") + T(Text::PerhapsInUse),
        QStringLiteral("COM1: virtual meter lässt sich nicht öffnen: device cannot be opened")};
    EXPECT_EQ(mem, opening);
    form.weiterbutton->click();
    finishPass();
    // Cleared so only what the repetition logs is checked.
    mem.clear();
    form.nochmalbutton->click();
    EXPECT_TRUE(mem.isEmpty()) << "the repetition fails silently";
}

TEST_F(DialogTest, TheDeviceStaysReservedBetweenThePassesUntilTheDialogCloses)
{
    // Reserved only while a dialog is open.
    EXPECT_FALSE(port.reserved);
    open(Task::Write);
    EXPECT_TRUE(port.reserved);
    form.weiterbutton->click();
    finishPass();
    EXPECT_FALSE(port.isOpen()) << "the transfer window closed it after the read pass";
    EXPECT_TRUE(port.reserved) << "no other program's task slips in here";
    clock.advance(1500);
    finishPass();
    form.nochmalbutton->click();
    // Repetition keeps the reservation; only closing releases it.
    EXPECT_TRUE(port.reserved);
    form.close();
    EXPECT_FALSE(port.reserved);
}

TEST_F(DialogTest, FailedWritePassOffersRepeatAndReady)
{
    open(Task::Write);
    form.weiterbutton->click();
    finishPass();
    clock.advance(1500);
    // The interface fails only after the read pass, so the write pass is the one that fails.
    meter.noInterface = true;
    finishPass();
    EXPECT_EQ(info(), (QStringList{T(Text::WriteConfiguration), com1(Text::WriteDataTo),
                                   com1(Text::NoInterfaceAt)}))
        << "check lines follow";
    EXPECT_EQ(infoColour(), kRed);
    EXPECT_TRUE(shown(form.nochmalbutton));
    EXPECT_TRUE(shown(form.Fertigbutton));
    // Unlike a failed read, a failed write offers Fertig as well and focuses it.
    EXPECT_EQ(focused(), form.Fertigbutton);
}

TEST_F(DialogTest, ThresholdThatIsNoIntegerIsRefusedBeforeAnythingIsSent)
{
    // A value with a comma is not an integer, so the write is refused when o.k. is pressed.
    host.rec.relaisOn = QStringLiteral("  1,5");
    open(Task::Write);
    form.weiterbutton->click();
    // No transfer cycle starts.
    EXPECT_FALSE(cycle.running());
    clock.advance(5000);
    ASSERT_EQ(desktop.errors.size(), 1);
    EXPECT_TRUE(desktop.errors[0].contains(QStringLiteral("(RelaisOn) = 1,5")))
        << desktop.errors[0].toStdString();
    EXPECT_TRUE(meter.written.empty());
    // The meter keeps its words and received nothing.
    EXPECT_EQ(meter.words(), kMeterWords);
}

TEST_F(DialogTest, ARestoreOfWordsNoConfiguredMeterHoldsIsRefusedBeforeAnythingIsSent)
{
    meter::Words garbled = kMeterWords;
    garbled[5] = 255; // decimal point
    // The words the read task would restore carry decimal point 255; the check runs at o.k.,
    // before anything is sent.
    host.restore = garbled;
    open(Task::Read);
    form.weiterbutton->click();
    ASSERT_EQ(desktop.errors.size(), 1);
    // This error text reads "Wort 5" where the English warning above reads "word 5".
    EXPECT_TRUE(desktop.errors[0].contains(QStringLiteral("(DecimalPoint, Wort 5) = 255")))
        << desktop.errors[0].toStdString();
    EXPECT_FALSE(cycle.running());
    clock.advance(5000);
    EXPECT_TRUE(meter.written.empty());
}

// ---- closing ----

TEST_F(DialogTest, ClosingReappliesTheMainWindowSwitches)
{
    // power and signal are the ticked switches, powerOn and signalOn the link's values before
    // opening, dtr and rts the lines expected after closing.
    const struct
    {
        const char *name;
        bool power, signal;     // ticked switches
        bool powerOn, signalOn; // PowerOn, SignalOn before
        bool dtr, rts;
    } rows[] = {
        // clang-format off
        {"both ticked", true, true, false, false, true, true},
        {"none ticked keeps the old values", false, false, true, false, true, false},
        {"none ticked, all off", false, false, false, false, false, false},
        // clang-format on
    };
    // In these rows DTR follows the power state and RTS the signal state: both ticked leave both
    // lines on; none ticked with PowerOn true and SignalOn false leave DTR on and RTS off.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.switchpower = row.power;
        host.switchsignal = row.signal;
        link.PowerOn = row.powerOn;
        link.SignalOn = row.signalOn;
        host.calls.clear();
        open(Task::Read);
        form.Abbruchbutton->click();
        EXPECT_FALSE(form.isVisible());
        // The same five host calls in this order whatever the switches are.
        EXPECT_EQ(host.calls,
                  (QStringList{QStringLiteral("powerontimer"), QStringLiteral("Timer3"),
                               QStringLiteral("switchpower off"), QStringLiteral("Timer2"),
                               QStringLiteral("switchsignal off")}));
        EXPECT_EQ(port.dtr(), row.dtr);
        EXPECT_EQ(port.rts(), row.rts);
        // The dialog no longer counts as active after closing.
        EXPECT_FALSE(form.dialogActive());
    }
}

TEST_F(DialogTest, CloseBoxAndFertigCloseLikeAbbruch)
{
    // A null entry makes the loop close through form.close(), the close box; the other entry
    // clicks Fertig.
    for (QPushButton *closer : {static_cast<QPushButton *>(nullptr), form.Fertigbutton}) {
        host.calls.clear();
        open(Task::Read);
        if (closer)
            closer->click();
        else
            form.close();
        EXPECT_FALSE(form.isVisible());
        // Both ways make the same five host calls as Abbruch.
        EXPECT_EQ(host.calls.size(), 5);
    }
    open(Task::Read);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "Escape does not close the dialog";
}

// ---- one evaluation per pass ----

TEST_F(DialogTest, ActivatingTheDialogDuringATransferEvaluatesNothing)
{
    open(Task::Write);
    form.weiterbutton->click();
    // 2800 ms into the exchange the read cycle is still running.
    clock.advance(2800); // in the middle of the exchange
    ASSERT_TRUE(cycle.running());
    form.activateWindow();
    // Clicking into Info must not trigger an evaluation either.
    QTest::mouseClick(form.Info->viewport(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Still only the read line and white colour: nothing was evaluated mid-transfer.
    EXPECT_EQ(info(), QStringList{com1(Text::ReadingFrom)});
    EXPECT_EQ(infoColour(), QColor(Qt::white));

    finishPass();
    const QStringList evaluated = info();
    const qint64 end = clock.nowMs();
    // Switching away and back after the evaluation repeats neither the lines nor the pause.
    QWidget other;
    other.show();
    other.activateWindow();
    QCoreApplication::processEvents();
    form.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(info(), evaluated);
    clock.advance(1200);
    const auto pause = linesSince(end + 1);
    // A second evaluation would show as a second DTR-off event at end + 1000.
    EXPECT_EQ(std::count(pause.begin(), pause.end(), sim::LineEvent{end + 1000, 'D', false}), 1);
    // After 1200 ms the DTR-on at end + 1500 has not happened yet, so the last event is the one at
    // end + 1000.
    EXPECT_EQ(pause.back().ms, end + 1000) << "one pause, nothing after it yet";
}

TEST_F(DialogTest, CycleEndingAfterTheDialogClosedIsNotEvaluated)
{
    open(Task::Write);
    form.weiterbutton->click();
    clock.advance(2800);
    // Closed in the middle of the read pass; the cycle is then run to its end.
    form.close();
    finishPass();
    clock.advance(10000);
    EXPECT_EQ(info(), QStringList{com1(Text::ReadingFrom)});
    // The byte count stays at 33, as the write pass never starts.
    EXPECT_EQ(port.bytesWritten(), 33) << "no write pass";
    EXPECT_FALSE(transferWindow.isVisible());
}

TEST_F(DialogTest, ReopenedDuringATransferTheNextPassStartsAfresh)
{
    const struct
    {
        const char *name;
        int clickAfterMs; // o.k. this long after the reopening
    } rows[] = {
        // clang-format off
        {"o.k. at once", 0},
        {"o.k. when the old cycle would have closed the port", 1500},
        {"o.k. when the old cycle would have ended", 6000},
        // clang-format on
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        open(Task::Write);
        form.weiterbutton->click();
        clock.advance(2800); // in the middle of the exchange
        form.close();
        open(Task::Write);
        // Reopening reset the old cycle, so nothing is running.
        EXPECT_FALSE(cycle.running());
        EXPECT_FALSE(transferWindow.isVisible()) << "the old transfer window went with the reset";

        clock.advance(row.clickAfterMs);
        EXPECT_TRUE(port.isOpen()) << "no step of the old cycle acts under the new task";
        // DTR and RTS are both on, as the new opening set them.
        EXPECT_TRUE(port.dtr());
        EXPECT_TRUE(port.rts());
        form.weiterbutton->click();
        EXPECT_TRUE(transferWindow.isVisible());
        // The transfer memo starts with only the reset line, nothing left from the old cycle.
        EXPECT_EQ(transferWindow.TransferMemo->toPlainText(), QStringLiteral("reset..."));
        finishPass();
        // The new read pass evaluates normally, and a full write follows.
        EXPECT_EQ(info(), (QStringList{com1(Text::ReadingFrom), kInterfaceOk, T(Text::ConnectionOk),
                                       T(Text::DataOk)}));
        clock.advance(1500);
        finishPass();
        EXPECT_EQ(info(), QStringList{T(Text::WriteSucceeded)});
        EXPECT_EQ(focused(), form.Fertigbutton);
        form.close();
        clock.advance(3000);
    }
}

// ---- no pass the user did not start ----

TEST_F(DialogTest, PendingStepsEndWithTheResetAndTheClose)
{
    const struct
    {
        const char *name;
        Task task;
        bool wholeTask; // else only the read pass
        bool close;     // else repeat
        int afterMs;    // after the last evaluation
    } rows[] = {
        // clang-format off
        {"repeat during the pause of a finished write", Task::Write, true, false, 500},
        {"close during the pause after reading", Task::CalibrateAndWrite, false, true, 500},
        {"close after the supply went off", Task::Read, false, true, 1200},
        // clang-format on
    };
    // After each row's last evaluation and its waiting time, the close or repetition must cancel
    // every step still pending.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Reset each round so the unchanged-words check compares against a known set.
        meter.setWords(kMeterWords);
        open(row.task);
        if (row.wholeTask) {
            runReadAndWrite();
        } else {
            form.weiterbutton->click();
            finishPass();
        }
        clock.advance(row.afterMs);
        if (row.close)
            form.close();
        else
            form.nochmalbutton->click();
        // Snapshot taken right after the close or repetition; 10 s later nothing may differ.
        const int written = port.bytesWritten();
        const bool dtr = port.dtr();
        const bool rts = port.rts();
        clock.advance(10000);
        EXPECT_FALSE(transferWindow.isVisible());
        EXPECT_EQ(port.bytesWritten(), written) << "no write pass started";
        EXPECT_EQ(port.dtr(), dtr) << "no line switched afterwards";
        EXPECT_EQ(port.rts(), rts) << "no line switched afterwards";
        if (!row.wholeTask) {
            // Only the read pass ran, so the meter's words were not touched.
            EXPECT_EQ(meter.words(), kMeterWords);
        }
        if (!row.close) {
            // Repeating returns to the question with o.k. shown.
            EXPECT_TRUE(shown(form.weiterbutton));
        }
        // Closed so the next row opens a new task.
        form.close();
    }
}

} // namespace
