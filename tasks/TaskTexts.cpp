/*
 * Maps task kinds and steps to the wording shown to the user: a question and a title per kind, a
 * name per step, and sentences for interrupted tasks and for words given back. Read, Write and
 * CalibrateAndWrite, and most steps, use entries of the shared text table through T. Restore,
 * Verify, WriteAndCheck and the restore and read-back steps use local German and English phrases
 * through say. Each function returns an empty string for a value its switch does not name.
 */
#include "tasks/TaskTexts.h"

#include "texts/Phrase.h"
#include "texts/TextTable.h"

namespace zor::tasks {

namespace {

// The restore and the read-back after a write.
constexpr Phrase kRestoreQuestion{"Aufgezeichnete Gerätedaten zurückschreiben?",
                                  "write the recorded device data back?"};
// The title form of the restore question above, without the question mark; taskTitle returns it.
constexpr Phrase kRestoreTask{"Aufgezeichnete Gerätedaten zurückschreiben",
                              "write the recorded device data back"};
constexpr Phrase kRestoring{"Gerät wiederherstellen...", "restore device..."};
// The name of Step::ReadBack, told at the start of each read-back pass.
constexpr Phrase kReadingBack{"Gerät zurücklesen...", "read back device..."};
// The checks against a file.
constexpr Phrase kVerifyQuestion{"Gerät mit der Datei vergleichen?",
                                 "compare the device with the file?"};
// Title form of kVerifyQuestion, returned by taskTitle for Verify.
constexpr Phrase kVerifyTask{"Gerät mit der Datei vergleichen", "compare the device with the file"};
constexpr Phrase kWriteAndCheckQuestion{"Parametrierdaten neu programmieren und prüfen?",
                                        "transfer new configuration and check it?"};
constexpr Phrase kWriteAndCheckTask{"Parametrierdaten neu programmieren und prüfen",
                                    "transfer new configuration and check it"};

// A task that stopped for a signal, or a calibration that did not complete.
constexpr Phrase kInterruptedBy{"unterbrochen durch %1", "interrupted by %1"};
// Chosen by givingBack(true), for a task stopped by a signal after a write pass may have reached
// the meter.
constexpr Phrase kGivingBackInterrupted{"die unterbrochene Aufgabe hat womöglich ins Gerät "
                                        "geschrieben: seine Wörter wie vorgefunden werden "
                                        "zurückgeschrieben",
                                        "the interrupted task may have written to the meter: "
                                        "writing its words as found back"};
// Chosen by givingBack(false), for a calibration that wrote to the meter and did not complete.
constexpr Phrase kGivingBack{"die Kalibrierung hat ins Gerät geschrieben und ist nicht fertig "
                             "geworden: seine Wörter wie vorgefunden werden zurückgeschrieben",
                             "the calibration wrote to the meter and did not complete: writing "
                             "its words as found back"};
// The confirmation once the words as found are back in the meter, after a read-back and a
// comparison.
constexpr Phrase kGivenBack{"das Gerät hält wieder seine Wörter wie vorgefunden (zurückgelesen "
                            "und verglichen)",
                            "the meter holds its words as found again (read back and compared)"};

} // namespace

// The question asked before a task of this kind, per kind; taskTitle below gives the matching
// title.
QString taskQuestion(TaskKind kind)
{
    switch (kind) {
    case TaskKind::CalibrateAndWrite:
        return T(Text::QuestionCalibrateAndWrite);
    case TaskKind::Write:
        return T(Text::QuestionWrite);
    case TaskKind::Read:
        return T(Text::QuestionRead);
    case TaskKind::Restore:
        return say(kRestoreQuestion);
    case TaskKind::Verify:
        return say(kVerifyQuestion);
    case TaskKind::WriteAndCheck:
        return say(kWriteAndCheckQuestion);
    }
    // Reached only for a kind the switch does not name.
    return {};
}

QString taskTitle(TaskKind kind)
{
    switch (kind) {
    case TaskKind::CalibrateAndWrite:
        return T(Text::TaskCalibrateAndWrite);
    case TaskKind::Write:
        return T(Text::TaskWrite);
    case TaskKind::Read:
        return T(Text::TaskRead);
    case TaskKind::Restore:
        return say(kRestoreTask);
    case TaskKind::Verify:
        return say(kVerifyTask);
    case TaskKind::WriteAndCheck:
        return say(kWriteAndCheckTask);
    }
    return {};
}

QString stepName(Step step)
{
    switch (step) {
    case Step::None:
        return {};
    case Step::Read:
        // Step::Read shares its wording with the title of the Read task.
        return T(Text::TaskRead);
    case Step::Reprogram:
        return T(Text::Reprogram);
    case Step::Initialise:
        return T(Text::Initialise);
    case Step::Configure:
        return T(Text::WriteConfiguration);
    case Step::Restore:
        return say(kRestoring);
    case Step::ReadBack:
        return say(kReadingBack);
    case Step::AdjustOffset:
        return T(Text::AdjustOffset);
    case Step::AdjustGain:
        return T(Text::AdjustGain);
    }
    return {};
}

// %1 is replaced by the signal name; interrupt builds its failure text from this.
QString interruptedBy(const QString &signalName)
{
    return say(kInterruptedBy).arg(signalName);
}

QString givingBack(bool interrupted)
{
    // A single flag picks between the interrupted-task wording and the unfinished-calibration
    // wording.
    return say(interrupted ? kGivingBackInterrupted : kGivingBack);
}

QString givenBack()
{
    return say(kGivenBack);
}

} // namespace zor::tasks
