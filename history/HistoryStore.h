#pragma once

#include "history/RecordColumns.h"
#include "history/TaskRecord.h"
#include "platform/Error.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

namespace zor::history {

// Another program held the database for longer than the write would wait.
class HistoryLocked : public zor::Error
{
public:
    using Error::Error;
};

// An instrument: its tag and the serial number of the meter there.
struct Instrument
{
    QString tag;
    QString serialNumber;
    bool operator==(const Instrument &) const = default;
};

// The meter history: an SQLite database, one row per device task, shared by zor48x24 and
// zorcfg (write-ahead log: both may write at the same time), marked as this program's by its
// application id. Opened at the first use; every failure (a damaged, locked or unwritable
// file, another program's database, which is left untouched) throws zor::Error naming the
// file.
// A record is never altered or deleted once stored (the database refuses it): its instrument
// and job are completed by text versions beside it. The history numbers its own records under
// a code of its own, and takes in the records and versions of a plant's server, each once by
// its global id; it keeps which of its items that server holds.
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

    // Stores a record made here in one transaction, with the next report number of this
    // history; its id (that of the record stored before under its global id, if there is one).
    // waitMs: how long to wait for another program's transaction (< 0: busyMs); throws
    // HistoryLocked when it lasts longer.
    qint64 add(const TaskRecord &record, int waitMs = -1);
    // The pending records first, then the stored ones, newest first; limit < 0: all.
    QList<TaskRecord> list(int limit = -1);
    // The code of this history's report numbers ("K7Q2MX").
    QString originCode();

    // Records that could not be stored wait beside the history, one JSON line each, and go
    // into it at its next open that succeeds (add, list).
    QString pendingPath() const { return m_path + QStringLiteral("-pending.jsonl"); }
    // Keeps record there, with its pendingReason. Throws zor::Error when that fails too.
    void keepPending(const TaskRecord &record);
    // The records waiting there, newest first; readable also when the history is not.
    QList<TaskRecord> pendingRecords() const;
    std::optional<TaskRecord> find(qint64 id);
    // The record of a report number ("K7Q2MX-12") or a global id.
    std::optional<TaskRecord> findNumber(const QString &reportNumberOrId);
    // The newest record made here of these tasks (of any task when none is named).
    std::optional<qint64> newestId(const QList<TaskName> &tasks = {});
    // The records from id from to id to, oldest first.
    QList<TaskRecord> range(qint64 from, qint64 to);

    // The instrument and job of a record completed or corrected after its task: a new text
    // version by this user, the record stays as it is. The version; nullopt when job is what
    // the record shows already. Throws zor::Error when there is no such record.
    std::optional<TextVersion> addTextVersion(qint64 id, const JobInfo &job,
                                              const QDateTime &now = QDateTime::currentDateTime());
    // Every text of a record: its own (revision 1, the record's time) first, then the versions
    // in the order they count.
    QList<TextVersion> textVersions(qint64 id);

    // The check interval of a tag in months (0: none), kept as a new setting by this user.
    void setCheckInterval(const QString &tag, int months,
                          const QDateTime &now = QDateTime::currentDateTime());
    // The newest interval of each tag that has one.
    QList<CheckInterval> checkIntervals();
    // Every instrument of the records, by their newest texts; none without tag and serial.
    QList<Instrument> instruments();

    // The plant server's own id this history last exchanged with; empty for none.
    QString serverId();
    void setServerId(const QString &id);
    // What is not yet on that server, oldest first, at most limit of each: records as they were
    // made (their own texts), text versions and intervals.
    QList<TaskRecord> recordsNotOn(const QString &serverId, int limit);
    QList<TextVersion> textVersionsNotOn(const QString &serverId, int limit);
    QList<CheckInterval> intervalsNotOn(const QString &serverId, int limit);
    // How many items are not yet on that server, the pending records included.
    int countNotOn(const QString &serverId);
    // Notes that the server holds these items.
    void markOn(const QString &serverId, const QStringList &ids);
    // The global ids held here: of records, of text versions, of intervals.
    QSet<QString> recordIds();
    QSet<QString> textVersionIds();
    QSet<QString> intervalIds();
    // Takes in what came from the server, each item once, in one transaction, and notes that
    // the server holds it; how many were new here. Throws zor::Error when a record's report
    // number is taken by another record here.
    int receive(const QString &serverId, const QList<TaskRecord> &records,
                const QList<TextVersion> &texts, const QList<CheckInterval> &intervals);

private:
    void open();
    void migrate(int from);
    void mergePending();
    qint64 insert(const TaskRecord &record);
    QString meta(const QString &key);
    // Commits the transaction; throws as fail() does, rolled back, when that fails.
    void commit(QSqlDatabase &db) const;
    QList<TaskRecord> select(const QString &where, const QList<QVariant> &values = {},
                             const QString &order = QString(), int limit = -1);
    template <typename Item>
    QList<Item> notOn(const QString &table, const QList<columns::Column> &columns,
                      Item (*from)(const QSqlQuery &, int), const QString &serverId, int limit);
    QSet<QString> ids(const QString &table);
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
