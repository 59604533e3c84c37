#pragma once

#include "history/TaskRecord.h"
#include "platform/Error.h"

#include <QList>
#include <QString>
#include <optional>

namespace zor::history {

// Another program held the database for longer than the write would wait.
class HistoryLocked : public zor::Error
{
public:
    using Error::Error;
};

// The meter history: an SQLite database, one row per device task, shared by zor48x24 and
// zorcfg (write-ahead log: both may write at the same time), marked as this program's by its
// application id. Opened at the first use; every failure (a damaged, locked or unwritable
// file, another program's database, which is left untouched) throws zor::Error naming the
// file.
class HistoryStore
{
public:
    // busyMs: how long a write waits for another program's transaction [ms]; lockWaitMs: the
    // longer wait a recorder takes before it keeps a record pending [ms].
    explicit HistoryStore(QString path = defaultPath(), int busyMs = 2000,
                          int lockWaitMs = 30000);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // zor48x24/history.sqlite in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static QString defaultPath();
    const QString &path() const { return m_path; }
    int lockWaitMs() const { return m_lockWaitMs; }

    // Stores the record in one transaction; its id. waitMs: how long to wait for another
    // program's transaction (< 0: busyMs); throws HistoryLocked when it lasts longer.
    qint64 add(const TaskRecord &record, int waitMs = -1);
    // The pending records first, then the stored ones, newest first; limit < 0: all.
    QList<TaskRecord> list(int limit = -1);

    // Records that could not be stored wait beside the history, one JSON line each, and go
    // into it at its next open that succeeds (add, list).
    QString pendingPath() const { return m_path + QStringLiteral("-pending.jsonl"); }
    // Keeps record there, with its pendingReason. Throws zor::Error when that fails too.
    void keepPending(const TaskRecord &record);
    // The records waiting there, newest first; readable also when the history is not.
    QList<TaskRecord> pendingRecords() const;
    std::optional<TaskRecord> find(qint64 id);
    // The newest record of these tasks (of any task when none is named).
    std::optional<qint64> newestId(const QList<TaskName> &tasks = {});
    // The records from id from to id to, oldest first.
    QList<TaskRecord> range(qint64 from, qint64 to);
    // Keeps the instrument and job of a record, typed in after its task.
    void setJob(qint64 id, const JobInfo &job);

private:
    void open();
    void mergePending();
    qint64 insert(const TaskRecord &record);
    [[noreturn]] void fail(const QString &what) const;
    // HistoryLocked when another program holds the database.
    [[noreturn]] void fail(const QString &what, const QString &nativeCode) const;

    QString m_path;
    QString m_connection;
    int m_busyMs;
    int m_lockWaitMs;
    bool m_open = false;
};

} // namespace zor::history
