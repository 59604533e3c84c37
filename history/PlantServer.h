#pragma once

#include "history/HistoryStore.h"
#include "history/RecordColumns.h"
#include "history/ServerAddress.h"

#include <QString>
#include <QStringList>

class QSqlError;

namespace zor::history {

// A plant's PostgreSQL server as the history sees it, through Qt's PostgreSQL driver: its
// schema "zor" with the record tables zor.task_record and zor.task_record_text (a row is never
// updated or deleted: grants and triggers refuse it, and each row keeps who sent it), the
// check intervals, and the roles zor_owner, zor_technician (insert only) and zor_reader.
// Connects at the first use; every failure throws zor::Error that says what happened and what
// to do: the server cannot be reached, refuses the login, has no history yet, refuses the
// role, or the connection broke off.
class PlantServer
{
public:
    explicit PlantServer(ServerAddress address);
    ~PlantServer();
    PlantServer(const PlantServer &) = delete;
    PlantServer &operator=(const PlantServer &) = delete;

    const ServerAddress &address() const { return m_address; }
    // The plant's own id, made when its history was set up.
    QString plantId();
    // Sets up the schema, its roles and grants (as the server's administrator); again on a
    // server that has them renews the grants. False when the history was there already.
    bool initialise();

    // In one transaction; what the server holds already (by global id) stays as it is.
    void send(const QList<TaskRecord> &records, const QList<TextVersion> &texts,
              const QList<CheckInterval> &intervals);
    // The global ids of the records of these instruments (by their newest texts), or of all.
    QStringList recordIdsOf(const QList<Instrument> &instruments);
    QStringList allRecordIds();
    // The global ids of the text versions of these records, and of every check interval.
    QStringList textVersionIdsOf(const QStringList &recordIds);
    QStringList intervalIds();
    QList<TaskRecord> records(const QStringList &ids);
    QList<TextVersion> textVersions(const QStringList &ids);
    QList<CheckInterval> intervals(const QStringList &ids);

private:
    void connect();
    [[noreturn]] void fail(const QSqlError &error) const;
    QStringList idsOf(const QString &sql, const QList<QVariant> &values);

    ServerAddress m_address;
    QString m_connection;
    bool m_open = false;
    bool m_settingUp = false; // a refusal then is the setup's
};

// A PostgreSQL array literal of texts: {"a","b"}.
QString arrayLiteral(const QStringList &texts);

} // namespace zor::history
