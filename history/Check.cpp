/*
 * checkOf picks which read words stand for the meter after the task. It compares them field by
 * field with the file's expected words and word by word with the words written, and collects the
 * differences; without words to compare it leaves the verdict NotChecked and gives a reason.
 * verdictKey and verdictText name the verdicts.
 */
#include "history/Check.h"

#include "meter/FieldComparison.h"
#include "meter/MeterLimits.h"
#include "texts/Phrase.h"

namespace zor::history {

namespace {

constexpr Phrase kPassed{"BESTANDEN", "PASSED"};
constexpr Phrase kFailed{"NICHT BESTANDEN", "FAILED"};
constexpr Phrase kNotChecked{"NICHT GEPRÜFT", "NOT CHECKED"};
constexpr Phrase kNothingReadBack{"nach dem Schreiben wurde nichts zurückgelesen",
                                  "nothing was read back after the write"};
constexpr Phrase kNotRead{"das Gerät wurde nicht gelesen", "the meter was not read"};
constexpr Phrase kNoFile{"keine Datei zum Vergleich", "no file to check against"};

} // namespace

Check checkOf(const TaskRecord &r)
{
    Check c;
    // A restore is checked against the words it wrote, every other task against its file.
    if (!r.expected && r.task != TaskName::Restore) {
        c.why = say(kNoFile);
        return c;
    }
    // What the meter held after the task: a verify reads it and gives it its own words back.
    const bool verify = r.task == TaskName::Verify;
    // A verify's asFound read is the state after it; every other task uses the read-back made
    // after its write.
    const std::optional<meter::Words> &after = verify ? r.asFound : r.readBack;
    if (!after) {
        c.why = say(verify ? kNotRead : kNothingReadBack);
        return c;
    }
    // A restore without a file skips the field comparison.
    if (r.expected)
        for (const meter::FieldDifference &d : meter::fieldDifferences(*r.expected, *after))
            c.differences << d.line(Language);
    if (r.asLeft && !verify) c.differences << meter::wordDifferences(*r.asLeft, *after);
    // An empty list means Passed; a restore with neither file nor written words reaches this line
    // with nothing compared and also passes.
    c.verdict = c.differences.isEmpty() ? Verdict::Passed : Verdict::Failed;
    return c;
}

QString verdictKey(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed:
        return QStringLiteral("passed");
    case Verdict::Failed:
        return QStringLiteral("failed");
    case Verdict::NotChecked:
        break;
    }
    // Any value outside the three cases falls through to the notChecked key.
    return QStringLiteral("notChecked");
}

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed:
        return say(kPassed);
    case Verdict::Failed:
        return say(kFailed);
    case Verdict::NotChecked:
        break;
    }
    return say(kNotChecked);
}

} // namespace zor::history
