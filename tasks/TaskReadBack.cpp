// The read-back after the last write pass, which also ends a restore: the meter's words are
// read once more and compared with those written.
#include "tasks/TaskSequence.h"

#include "link/Link.h"
#include "link/TransferCycle.h"
#include "meter/FieldComparison.h"
#include "meter/MeterLimits.h"
#include "tasks/TaskTexts.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

namespace zor::tasks {

namespace {

// Told only after a restore whose read-back matched the written words in every position.
constexpr Phrase kRestored{"Das Gerät hält wieder die aufgezeichneten Daten.",
                           "the device holds the recorded data again"};
// Told after every read-back that matched, whatever the task kind. For WriteAndCheck it follows
// the file check's own result line.
constexpr Phrase kReadBackEqual{"Zurückgelesen: alle 16 Wörter wie geschrieben.",
                                "read back: all 16 words as written"};
constexpr Phrase kHoldsFile{"Geprüft: das Gerät enthält die Konfiguration der Datei.",
                            "checked: the device holds the configuration of the file"};

// The file's values in which the meter differs, by their number.
TaskFailure differsFromFile(qsizetype count)
{
    // The failure carries only the count of differing fields, as a string. The per-field lines are
    // told separately by tellCheck.
    return {TaskFailure::Code::DiffersFromFile, {QString::number(count)}};
}

} // namespace

// Reached from resettimerTimer when m_readBackNext is set. m_readBackPass makes evaluatePass hand
// the result to evaluateReadBack instead of the write-pass handling.
void TaskSequence::startReadBack()
{
    setVerdict(Verdict::Working);
    clearMessages();
    tell(MessageKind::Step, stepName(Step::ReadBack));
    setStep(Step::ReadBack);
    tellWithPort(MessageKind::Pass, Text::ReadingFrom);
    m_readBackPass = true;
    startPass(meter::kReadReplyBytes, Phase::ReadingBack);
}

void TaskSequence::evaluateReadBack()
{
    // Reads the verdict that evaluatePass set from checkReply just before calling here.
    const bool ok = m_state.verdict == Verdict::Succeeded;
    meter::DeviceBlock back;
    // Unpacks into a local block so m_block keeps what the write pass used.
    meter::UnpackReply(back, m_cycle.RecBuffer);
    if (ok) {
        // The words read back are published only when the reply passed its checks; after a failed
        // reply they are dropped.
        m_meter.readBack = back.ReadWords;
        meterChanged();
    }
    setStep(Step::None);
    if (!ok) {
        enter(Phase::Finished);
        endTask(false);
        return;
    }
    const meter::Words written = m_meter.written.value_or(meter::Words{});
    const QStringList differences = meter::wordDifferences(written, back.ReadWords);
    clearMessages();
    // For WriteAndCheck the file comparison comes first. A failure there reports the number of
    // differing fields, not of differing words.
    if (m_state.kind == TaskKind::WriteAndCheck && !tellCheck(back.ReadWords)) {
        setVerdict(Verdict::Failed);
        enter(Phase::Finished);
        endTask(false, differsFromFile(meter::fieldDifferences(m_expected, back.ReadWords).size()));
        return;
    }
    if (!differences.isEmpty()) {
        TaskFailure notStored{TaskFailure::Code::NotStored, {}};
        // Each differing word adds three values: its index, the written word and the word read.
        // For example, word 3 written as 10 and read as 12 adds "3", "10", "12".
        for (int word = 0; word < meter::kWordCount; ++word) {
            const auto i = std::size_t(word);
            if (written[i] != back.ReadWords[i])
                notStored.values << QString::number(word) << QString::number(written[i])
                                 << QString::number(back.ReadWords[i]);
        }
        setVerdict(Verdict::Failed);
        // The headline uses the NotStored text without values. The per-word lines that follow come
        // from wordDifferences.
        tell(MessageKind::Result,
             TaskFailure{TaskFailure::Code::NotStored, {}}.text(Language).trimmed());
        for (const QString &line : differences)
            tell(MessageKind::Result, line);
        enter(Phase::Finished);
        endTask(false, notStored);
        return;
    }
    switch (m_state.kind) {
    case TaskKind::Restore:
        // The kept words are dropped only when the restore wrote exactly them. A restore of other
        // recorded words leaves them pending.
        if (m_giveBack == m_meter.written) m_giveBack.reset();
        tell(MessageKind::Result, zor::say(kRestored));
        break;
    case TaskKind::CalibrateAndWrite:
        tell(MessageKind::Result, T(Text::CalibrationSucceeded));
        break;
    case TaskKind::WriteAndCheck:
        // WriteAndCheck only gets here after tellCheck returned true, which already told
        // kHoldsFile.
        break; // the check said it
    default:
        tell(MessageKind::Result, T(Text::WriteSucceeded));
        break;
    }
    tell(MessageKind::Result, zor::say(kReadBackEqual));
    enter(Phase::Finished);
    endTask(true);
}

// Compares against m_expected, which startTask fills for Verify and WriteAndCheck. It tells either
// kHoldsFile, or the count followed by one line per differing field.
bool TaskSequence::tellCheck(const meter::Words &meter)
{
    const QList<meter::FieldDifference> differences = meter::fieldDifferences(m_expected, meter);
    if (differences.isEmpty()) {
        tell(MessageKind::Result, zor::say(kHoldsFile));
        return true;
    }
    tell(MessageKind::Result, differsFromFile(differences.size()).text(Language));
    for (const meter::FieldDifference &d : differences)
        tell(MessageKind::Result, d.line(Language));
    return false;
}

} // namespace zor::tasks
