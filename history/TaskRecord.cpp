#include "history/TaskRecord.h"

#include "platform/Error.h"
#include "platform/UserSettings.h"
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
constexpr Phrase kFailed{"fehlgeschlagen", "failed"};
constexpr Phrase kCannotKeep{"Techniker und Firma lassen sich nicht speichern: %1",
                             "technician and company cannot be kept: %1"};

const QString kTechnicianKey = QStringLiteral("job/technician");
const QString kCompanyKey = QStringLiteral("job/company");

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

JobInfo userJob()
{
    const auto settings = userSettings();
    JobInfo job;
    job.technician = settings->value(kTechnicianKey).toString();
    job.company = settings->value(kCompanyKey).toString();
    return job;
}

void rememberUser(const JobInfo &job)
{
    const auto settings = userSettings();
    settings->setValue(kTechnicianKey, job.technician);
    settings->setValue(kCompanyKey, job.company);
    settings->sync();
    if (settings->status() == QSettings::NoError) return;
    throw Error(say(kCannotKeep, 0).arg(settings->fileName()),
                say(kCannotKeep, 1).arg(settings->fileName()));
}

QString timeText(const TaskRecord &record)
{
    const QDateTime local = record.localTime();
    const int minutes = qAbs(record.utcOffsetS) / 60;
    const QLatin1Char zero('0');
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
           (record.utcOffsetS < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, zero).arg(minutes % 60, 2, 10, zero);
}

QString resultText(const TaskRecord &record)
{
    if (record.done) return say(kDone);
    const QString failure =
        record.failureCode ? record.failureCode->text(Language) : record.failure;
    return failure.isEmpty() ? say(kFailed) : say(kFailed) + QStringLiteral(": ") + failure;
}

} // namespace zor::history
