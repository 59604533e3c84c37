#pragma once

#include "history/TaskRecord.h"

#include <QList>
#include <QString>
#include <optional>

namespace zor::history {

// The meter history: an SQLite database, one row per device task, shared by zor48x24 and
// zorcfg (write-ahead log: both may write at the same time). Opened at the first use; every
// failure (a damaged, locked or unwritable file) throws zor::Error naming the file.
class HistoryStore
{
public:
    // busyMs: how long a write waits for another program's transaction [ms].
    explicit HistoryStore(QString path = defaultPath(), int busyMs = 2000);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // zor48x24/history.sqlite in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static QString defaultPath();
    const QString &path() const { return m_path; }

    // Stores the record in one transaction; its id.
    qint64 add(const TaskRecord &record);
    // Newest first; limit < 0: all.
    QList<TaskRecord> list(int limit = -1);
    std::optional<TaskRecord> find(qint64 id);
    // The newest record of these tasks (of any task when none is named).
    std::optional<qint64> newestId(const QList<TaskName> &tasks = {});
    // The records from id from to id to, oldest first.
    QList<TaskRecord> range(qint64 from, qint64 to);
    // Keeps the instrument and job of a record, typed in after its task.
    void setJob(qint64 id, const JobInfo &job);

private:
    void open();
    [[noreturn]] void fail(const QString &what) const;

    QString m_path;
    QString m_connection;
    int m_busyMs;
    bool m_open = false;
};

} // namespace zor::history
