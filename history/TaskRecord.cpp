#include "history/TaskRecord.h"

#include "texts/Phrase.h"

#include <QStringList>

namespace zor::history {

namespace {

struct TaskNames
{
    TaskName task;
    const char *key;
    Phrase title;
};

constexpr TaskNames kTasks[] = {
    {TaskName::Read, "read", {"Lesen", "read"}},
    {TaskName::Write, "write", {"Parametrieren", "write"}},
    {TaskName::Calibrate, "calibrate", {"Kalibrieren und parametrieren", "calibrate and write"}},
    {TaskName::Restore, "restore", {"Wiederherstellen", "restore"}},
    {TaskName::Verify, "verify", {"Vergleichen", "verify"}},
};

constexpr Phrase kDone{"erledigt", "done"};
constexpr Phrase kDoneWithWarnings{"erledigt mit Warnungen", "done with warnings"};
constexpr Phrase kFailed{"fehlgeschlagen", "failed"};
constexpr Phrase kInterrupted{"unterbrochen", "interrupted"};

} // namespace

QString taskKey(TaskName task)
{
    for (const auto &t : kTasks)
        if (t.task == task) return QLatin1String(t.key);
    return {};
}

std::optional<TaskName> taskFromKey(const QString &key)
{
    for (const auto &t : kTasks)
        if (key == QLatin1String(t.key)) return t.task;
    return std::nullopt;
}

QString taskTitle(TaskName task)
{
    for (const auto &t : kTasks)
        if (t.task == task) return say(t.title);
    return {};
}

std::optional<meter::Words> wordsFromText(const QString &text)
{
    const QStringList cells = text.split(u' ', Qt::SkipEmptyParts);
    if (cells.size() != meter::kWordCount) return std::nullopt;
    meter::Words words{};
    for (int j = 0; j < meter::kWordCount; ++j) {
        bool ok = false;
        const uint value = cells[j].toUInt(&ok);
        if (!ok || value > 0xFFFF) return std::nullopt;
        words[std::size_t(j)] = quint16(value);
    }
    return words;
}

QString timeText(const TaskRecord &record)
{
    const QDateTime local = record.localTime();
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + local.timeZoneAbbreviation();
}

QString resultText(const TaskRecord &record)
{
    if (record.done)
        return record.failure.isEmpty()
                   ? say(kDone)
                   : say(kDoneWithWarnings) + QStringLiteral(": ") + record.failure;
    const QString result = say(record.interrupted ? kInterrupted : kFailed);
    return record.failure.isEmpty() ? result : result + QStringLiteral(": ") + record.failure;
}

} // namespace zor::history
