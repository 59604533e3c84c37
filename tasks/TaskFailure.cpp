/*
 * Turns a TaskFailure's code and positional string values into a line in either language, and maps
 * each code to a fixed text key and back. text() reads values by index; QStringList::value yields
 * an empty string for an index that is missing. The key and fromKey lookups share one table.
 * inBothLanguages captures both languages' texts by switching the global Language around a
 * text-producing callback and then restoring it.
 */
#include "tasks/TaskFailure.h"

#include "meter/MeterLimits.h"
#include "platform/Language.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

namespace zor::tasks {

namespace {

constexpr Phrase kNotStored{"Fehler: das Gerät hat nicht alle Wörter gespeichert!",
                            "error: the device did not store every word!"};
constexpr Phrase kDiffersFromFile{"Das Gerät weicht in %1 Wert(en) von der Datei ab:",
                                  "the device differs from the file in %1 value(s):"};

struct CodeKey
{
    TaskFailure::Code code;
    const char *key;
};
// Both key() and fromKey() read this one table. A code missing from it gives an empty key, and an
// unknown key gives nullopt.
constexpr CodeKey kKeys[] = {
    {TaskFailure::Code::NoInterface, "noInterface"},
    {TaskFailure::Code::TransmissionError, "transmissionError"},
    {TaskFailure::Code::ReceiveError, "receiveError"},
    {TaskFailure::Code::NotStored, "notStored"},
    {TaskFailure::Code::DiffersFromFile, "differsFromFile"},
    {TaskFailure::Code::Error, "error"},
    {TaskFailure::Code::Stopped, "stopped"},
};

} // namespace

QString TaskFailure::text(int language) const
{
    const auto value = [this](int i) { return values.value(i); };
    switch (code) {
    case Code::NoInterface: {
        QString line = T(Text::NoInterfaceAt, language) + value(0);
        // Index 1 holds the German cause and index 2 the English one, so language 1 reads
        // values[2].
        const QString cause = value(1 + language);
        if (!cause.isEmpty()) line += QStringLiteral("; ") + cause;
        return line;
    }
    case Code::TransmissionError:
        return T(Text::TransmissionError, language);
    case Code::ReceiveError:
        return T(Text::ReceiveError, language);
    case Code::NotStored: {
        QStringList lines;
        // Values come in triples, and an incomplete trailing triple is skipped. With 7 values, i
        // takes 0 and 3; at 6, 8 < 7 fails.
        for (qsizetype i = 0; i + 2 < values.size(); i += 3)
            lines << meter::wordDifferenceLine(value(int(i)).toInt(), value(int(i) + 1).toUInt(),
                                               value(int(i) + 2).toUInt(), language);
        return say(kNotStored, language) + u' ' + lines.join(QStringLiteral("; "));
    }
    case Code::DiffersFromFile:
        return say(kDiffersFromFile, language).arg(value(0));
    case Code::Error:
    case Code::Stopped:
        break;
    }
    // For Error and Stopped, index 0 is German and index 1 English.
    return value(language);
}

QString TaskFailure::key() const
{
    for (const CodeKey &k : kKeys)
        if (k.code == code) return QLatin1String(k.key);
    return {};
}

std::optional<TaskFailure> TaskFailure::fromKey(const QString &key, const QStringList &values)
{
    for (const CodeKey &k : kKeys)
        if (key == QLatin1String(k.key)) return TaskFailure{k.code, values};
    return std::nullopt;
}

TaskFailure TaskFailure::inBothLanguages(Code code, const std::function<QString()> &text)
{
    const int saved = Language;
    TaskFailure failure{code, {}};
    // Producing German first and English second matches the value(language) indexing in text().
    for (int language : {0, 1}) {
        Language = language;
        failure.values << text();
    }
    Language = saved;
    return failure;
}

} // namespace zor::tasks
