#pragma once

#include "history/TaskRecord.h"

#include <QList>
#include <QString>
#include <optional>

namespace zor::history {

// The meter history: an SQLite database, one row per device task, shared by zor48x24 and
// zorcfg (write-ahead log: both may write at the same time), marked as this program's by its
// application id. Opened at the first use; every failure (a damaged, locked or unwritable
// file, another program's database, which is left untouched) throws zor::Error naming the
// file.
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
    std::optional<qint64> newestId();

private:
    void open();
    [[noreturn]] void fail(const QString &what) const;

    QString m_path;
    QString m_connection;
    int m_busyMs;
    bool m_open = false;
};

} // namespace zor::history
