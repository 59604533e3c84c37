/*
 * Talks to a plant's PostgreSQL server through Qt's QPSQL driver. Each PlantServer owns a
 * connection under its own name, which the first call that needs it opens and the destructor
 * removes. initialise sets up the schema in one transaction, and send inserts records, text
 * versions and intervals in one transaction, skipping uuids the server already has. The id and
 * fetch methods ask kBatch ids at a time. Every database failure goes through fail, which picks a
 * message from the connection state, the SQLSTATE code and the server text, and throws zor::Error
 * in both languages.
 */
#include "history/PlantServer.h"

#include "history/Origin.h"
#include "platform/Error.h"
#include "texts/Phrase.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <functional>

namespace zor::history {

namespace {

// %1 the server's address, %2 what the server or libpq said
constexpr Phrase kNoDriver{"Qt kann keinen PostgreSQL-Server erreichen: der Treiber fehlt "
                           "(Paket libqt6sql6-psql)",
                           "Qt cannot reach a PostgreSQL server: its driver is missing (package "
                           "libqt6sql6-psql)"};
constexpr Phrase kUnreachable{"Server %1 nicht erreichbar: %2", "server %1 cannot be reached: %2"};
constexpr Phrase kLoginRefused{"Server %1 lehnt die Anmeldung ab: %2 (das Passwort gehört in "
                               "~/.pgpass oder die Datei in PGPASSFILE)",
                               "server %1 refuses the login: %2 (the password goes into "
                               "~/.pgpass or the file PGPASSFILE names)"};
constexpr Phrase kNoHistory{"auf dem Server %1 ist noch kein Verlauf eingerichtet: %2 (sein "
                            "Administrator richtet ihn mit zorcfg history --init-server ein)",
                            "server %1 has no history set up yet: %2 (its administrator sets "
                            "it up with zorcfg history --init-server)"};
constexpr Phrase kNoRole{"Server %1 verweigert es: %2 (die Anmeldung braucht die Rolle "
                         "zor_technician, zum Lesen zor_reader)",
                         "server %1 refuses it: %2 (the login needs the role zor_technician, "
                         "to read zor_reader)"};
constexpr Phrase kSetupRefused{"Server %1 verweigert die Einrichtung: %2 (sie braucht seinen "
                               "Administrator oder eine Rolle mit CREATEROLE, die in der "
                               "Datenbank Schemata anlegen darf)",
                               "server %1 refuses the setup: %2 (it needs the server's "
                               "administrator, or a role with CREATEROLE that may create schemas "
                               "in the database)"};
constexpr Phrase kBrokeOff{"die Verbindung zum Server %1 ist abgebrochen: %2",
                           "the connection to server %1 broke off: %2"};
constexpr Phrase kServerSays{"Server %1: %2", "server %1: %2"};

// Bounds the size of the one array parameter each id query binds; batches and recordIdsOf split by
// it.
constexpr int kBatch = 200; // ids in one question to the server

// Qt keeps connections in a registry shared by the whole process, so each object needs its own
// name to avoid sharing or removing another's connection. The atomic counter keeps the names
// distinct even under concurrent calls.
QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("zor-plant-%1").arg(++counter);
}

// What the server or libpq said, as one line: without the statement it was about ("LINE 1:
// …") and the code Qt's driver appends.
QString oneLine(QString text)
{
    // Everything from a line break followed by "LINE n:" to the end is cut, then the trailing
    // five-character code and a leading "ERROR:". For example, "ERROR:  permission denied for
    // table plant (42501)" becomes "permission denied for table plant".
    static const QRegularExpression statement(QStringLiteral("\\n\\s*LINE \\d+:.*$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression code(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)\\s*$"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    text.remove(statement).remove(code);
    if (text.startsWith(QLatin1String("ERROR:"))) text = text.mid(6);
    return text.replace(space, QStringLiteral(" ")).trimmed();
}

// Case-insensitive hints of a refused login, or a login role the server does not know. fail
// consults it only while the connection is not yet open.
bool loginRefused(const QString &text)
{
    for (const char *sign : {"authentication", "password", "pg_hba.conf"})
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive)) return true;
    return text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist"));
}

// Splits ids into lists of at most kBatch, keeping their order: 450 ids give 200, 200 and 50. No
// ids give no list, so callers send no query.
template <typename Item>
QList<QStringList> batches(const Item &ids)
{
    QList<QStringList> all;
    QStringList batch;
    for (const QString &id : ids) {
        batch << id;
        if (batch.size() == kBatch) {
            all << batch;
            batch.clear();
        }
    }
    if (!batch.isEmpty()) all << batch;
    return all;
}

// The tables of the schema with their columns; none of their rows is ever altered.
struct ServerTable
{
    const char *name;
    // A function returning the column list; schemaStatements compares its address to single out
    // the record table.
    const QList<columns::Column> &(*columns)();
};
const ServerTable kTables[] = {
    {"task_record", &columns::record},
    {"task_record_text", &columns::text},
    {"check_interval", &columns::interval},
};

// The setup script that initialise runs in one transaction. Every statement is guarded (IF NOT
// EXISTS, CREATE OR REPLACE, conditional DO blocks), so a second run keeps the existing tables.
// The plant row is inserted only into an empty table, so the first plant id stays. SET LOCAL
// settings, including the role switch, end with the transaction.
QStringList schemaStatements(const QString &plantId)
{
    // What is there already is no news.
    QStringList sql{QStringLiteral("SET LOCAL client_min_messages = warning")};
    // NOLOGIN: these roles only carry privileges, and nobody connects as them.
    for (const char *role : {"zor_owner", "zor_technician", "zor_reader"})
        sql << QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                              "'%1') THEN CREATE ROLE %1 NOLOGIN; END IF; END $$")
                   .arg(QLatin1String(role));
    // The tables belong to zor_owner: the one who sets them up acts as it.
    sql << QStringLiteral("DO $$ BEGIN IF NOT pg_has_role(current_user, 'zor_owner', 'MEMBER') "
                          "THEN EXECUTE format('GRANT zor_owner TO %I', current_user); END IF; "
                          "END $$")
        << QStringLiteral("CREATE SCHEMA IF NOT EXISTS zor AUTHORIZATION zor_owner")
        << QStringLiteral("SET LOCAL ROLE zor_owner")
        << QStringLiteral("CREATE TABLE IF NOT EXISTS zor.plant (id uuid PRIMARY KEY, "
                          "schema_version integer NOT NULL, created_at timestamptz NOT NULL "
                          "DEFAULT now(), created_by name NOT NULL DEFAULT session_user)")
        << QStringLiteral("INSERT INTO zor.plant (id, schema_version) SELECT '%1', 1 WHERE NOT "
                          "EXISTS (SELECT FROM zor.plant)")
               .arg(plantId);
    // Who sent a row and when it came are the server's, not the sender's word.
    sql << QStringLiteral(
               "CREATE OR REPLACE FUNCTION zor.stamp_sender() RETURNS trigger LANGUAGE plpgsql "
               "AS $$ BEGIN NEW.sent_by := session_user; NEW.received_at := now(); RETURN NEW; "
               "END $$")
        << QStringLiteral(
               "CREATE OR REPLACE FUNCTION zor.refuse_change() RETURNS trigger LANGUAGE plpgsql "
               "AS $$ BEGIN RAISE EXCEPTION 'zor: % on %: a record is never altered or deleted', "
               "TG_OP, TG_TABLE_NAME USING ERRCODE = 'insufficient_privilege'; END $$");
    // Each table gets its own columns plus sent_by and received_at, which the stamp_sender trigger
    // overwrites whatever the sender gives. It also gets server_seq, a server-side insertion
    // counter that fetch orders by.
    for (const ServerTable &table : kTables) {
        QStringList columns;
        for (const columns::Column &c : table.columns())
            columns << QLatin1String(c.name) + u' ' + QLatin1String(c.serverType);
        columns << QStringLiteral("sent_by name NOT NULL DEFAULT session_user")
                << QStringLiteral("received_at timestamptz NOT NULL DEFAULT now()")
                << QStringLiteral("server_seq bigint GENERATED ALWAYS AS IDENTITY");
        // Only the record table gets this constraint, so no two records share an origin code and
        // sequence, which together make the report number.
        if (table.columns == &columns::record)
            columns << QStringLiteral("UNIQUE (origin_code, sequence)");
        const QLatin1String name(table.name);
        sql << QStringLiteral("CREATE TABLE IF NOT EXISTS zor.%1 (%2)")
                   .arg(name, columns.join(QStringLiteral(", ")))
            << QStringLiteral("CREATE OR REPLACE TRIGGER %1_sender BEFORE INSERT ON zor.%1 FOR "
                              "EACH ROW EXECUTE FUNCTION zor.stamp_sender()")
                   .arg(name)
            << QStringLiteral("CREATE OR REPLACE TRIGGER %1_never_altered BEFORE UPDATE OR "
                              "DELETE ON zor.%1 FOR EACH ROW EXECUTE FUNCTION "
                              "zor.refuse_change()")
                   .arg(name)
            << QStringLiteral("CREATE OR REPLACE TRIGGER %1_never_emptied BEFORE TRUNCATE ON "
                              "zor.%1 FOR EACH STATEMENT EXECUTE FUNCTION zor.refuse_change()")
                   .arg(name);
    }
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS task_record_text_record ON "
                          "zor.task_record_text (record_uuid)");
    // Each record with the texts that count now: the newest version's, else its own; as the
    // history orders them.
    QStringList current;
    // For each text column, the newest version's value if the record has a version, else the
    // record's own. NULL becomes '', so the equality tests in recordIdsOf never meet NULL.
    for (const QLatin1String text :
         {QLatin1String("tag"), QLatin1String("serial_number"), QLatin1String("customer"),
          QLatin1String("location"), QLatin1String("technician"), QLatin1String("company"),
          QLatin1String("reference"), QLatin1String("reference_due")})
        current << QStringLiteral("COALESCE(CASE WHEN v.uuid IS NULL THEN r.%1 ELSE v.%1 END, "
                                  "'') AS %1")
                       .arg(text);
    // The newest version is the one with the highest revision, then the latest time, then the
    // highest uuid. With versions at revisions 2 and 3, revision 3's texts count; a record without
    // versions shows revision 1.
    sql << QStringLiteral(
               "CREATE OR REPLACE VIEW zor.task_record_current AS SELECT r.uuid, r.origin_code "
               "|| '-' || r.sequence AS report_number, r.time_utc, r.task, r.done, %1, "
               "COALESCE(v.revision, 1) AS revision FROM zor.task_record r LEFT JOIN LATERAL "
               "(SELECT * FROM zor.task_record_text t WHERE t.record_uuid = r.uuid ORDER BY "
               "t.revision DESC, t.time_utc DESC, t.uuid DESC LIMIT 1) v ON true")
               .arg(current.join(QStringLiteral(", ")));
    // Insert only for a technician, read only for a reader; nobody updates or deletes.
    sql << QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA zor FROM PUBLIC")
        << QStringLiteral("GRANT USAGE ON SCHEMA zor TO zor_technician, zor_reader")
        << QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA zor TO zor_technician, zor_reader")
        << QStringLiteral("REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON ALL TABLES IN SCHEMA zor "
                          "FROM zor_technician, zor_reader")
        << QStringLiteral("GRANT INSERT ON zor.task_record, zor.task_record_text, "
                          "zor.check_interval TO zor_technician");
    return sql;
}

} // namespace

// Builds a PostgreSQL array literal that is bound as one text parameter and cast on the server.
// Every element is double-quoted, with backslashes and quotes escaped: a"b and c\d give
// {"a\"b","c\\d"}, and an empty list gives {}. Because of the quoting, commas, braces and the word
// NULL stay plain text.
QString arrayLiteral(const QStringList &texts)
{
    QStringList quoted;
    for (QString text : texts)
        quoted << u'"' +
                      text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")) +
                      u'"';
    return u'{' + quoted.join(u',') + u'}';
}

PlantServer::PlantServer(ServerAddress address)
    : m_address(std::move(address)), m_connection(newConnectionName())
{
}

// The close uses a temporary handle, so no copy of the connection is alive when removeDatabase
// runs.
PlantServer::~PlantServer()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Before the connection is open, the message is a refused login or an unreachable server. After
// that it depends on the SQLSTATE: 42P01 (undefined table) and 3F000 (invalid schema) mean no
// history set up, and 42501 (insufficient privilege) means a refused setup while m_settingUp is
// true, else a missing role. The refuse_change trigger raises 42501 as well. Class 08 and 57P
// codes, an empty code on a closed connection, or text naming a connection mean a broken
// connection. Anything else is passed on as the server said it.
void PlantServer::fail(const QSqlError &error) const
{
    const QString detail =
        oneLine(error.databaseText().isEmpty() ? error.driverText() : error.databaseText());
    const QString code = error.nativeErrorCode();
    const Phrase *phrase = &kServerSays;
    if (!m_open)
        phrase = loginRefused(detail) ? &kLoginRefused : &kUnreachable;
    else if (code == QLatin1String("42P01") || code == QLatin1String("3F000"))
        phrase = &kNoHistory;
    else if (code == QLatin1String("42501"))
        phrase = m_settingUp ? &kSetupRefused : &kNoRole;
    else if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")) ||
             (code.isEmpty() && !QSqlDatabase::database(m_connection, false).isOpen()) ||
             detail.contains(QLatin1String("connection"), Qt::CaseInsensitive))
        phrase = &kBrokeOff;
    throw Error(say(*phrase, 0).arg(m_address.uri, detail),
                say(*phrase, 1).arg(m_address.uri, detail));
}

// Does nothing once the connection is open. The driver check comes first, so a missing QPSQL
// plugin gets its own message. A connection still registered after an earlier failed open is
// reused and given the options again.
void PlantServer::connect()
{
    if (m_open) return;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw Error(say(kNoDriver, 0), say(kNoDriver, 1));
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    db.setConnectOptions(m_address.connectOptions());
    if (!db.open()) fail(db.lastError());
    m_open = true;
}

QString PlantServer::plantId()
{
    connect();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT id::text FROM zor.plant"))) fail(q.lastError());
    // An empty plant table is reported as 42P01, so it reads as a server without a history.
    if (!q.next()) fail(QSqlError(QString(), QStringLiteral("zor.plant is empty"),
                                  QSqlError::StatementError, QStringLiteral("42P01")));
    return q.value(0).toString();
}

// True only when zor.plant did not exist before this call. m_settingUp makes fail report 42501 as
// a refused setup, and the scope guard rolls back and clears the flag when fail throws.
bool PlantServer::initialise()
{
    connect();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT to_regclass('zor.plant') IS NOT NULL"))) fail(q.lastError());
    const bool existed = q.next() && q.value(0).toBool();
    if (!db.transaction()) fail(db.lastError());
    m_settingUp = true;
    auto rollback = qScopeGuard([this, &db] {
        db.rollback();
        m_settingUp = false;
    });
    // Each run draws a fresh plant id, which is stored only if the plant table is still empty.
    for (const QString &sql : schemaStatements(newGlobalId()))
        if (!q.exec(sql)) fail(q.lastError());
    // The flag is cleared before the commit, so a 42501 from the commit reads as a missing role,
    // and a failed commit is not rolled back a second time.
    rollback.dismiss();
    m_settingUp = false;
    if (!db.commit()) fail(db.lastError());
    return !existed;
}

// All three lists go in one transaction, so any failure rolls back every row of the call and the
// caller marks nothing. ON CONFLICT (uuid) DO NOTHING skips rows the server already holds, which
// makes resending a batch possible.
void PlantServer::send(const QList<TaskRecord> &records, const QList<TextVersion> &texts,
                       const QList<CheckInterval> &intervals)
{
    connect();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) fail(db.lastError());
    auto rollback = qScopeGuard([&db] { db.rollback(); });
    QSqlQuery q(db);
    const auto put = [&](const char *table, const QList<columns::Column> &list,
                         const QList<QList<QVariant>> &rows) {
        // An empty list sends no statement. Otherwise one prepared INSERT per table runs once per
        // row, binding the values in the order of columns::names.
        if (rows.isEmpty()) return;
        QStringList marks;
        for (qsizetype i = 0; i < list.size(); ++i)
            marks << QStringLiteral("?");
        if (!q.prepare(QStringLiteral("INSERT INTO zor.%1 (%2) VALUES (%3) ON CONFLICT (uuid) "
                                      "DO NOTHING")
                           .arg(QLatin1String(table), columns::names(list), marks.join(u','))))
            fail(q.lastError());
        for (const QList<QVariant> &row : rows) {
            for (const QVariant &v : row)
                q.addBindValue(v);
            if (!q.exec()) fail(q.lastError());
        }
    };
    QList<QList<QVariant>> rows;
    for (const TaskRecord &r : records)
        rows << columns::values(r);
    put("task_record", columns::record(), rows);
    rows.clear();
    for (const TextVersion &v : texts)
        rows << columns::values(v);
    put("task_record_text", columns::text(), rows);
    rows.clear();
    for (const CheckInterval &i : intervals)
        rows << columns::values(i);
    put("check_interval", columns::interval(), rows);
    rollback.dismiss();
    if (!db.commit()) fail(db.lastError());
}

// Runs one prepared query with positional values and returns its first column as text. The query
// is forward-only because each row is read once.
QStringList PlantServer::idsOf(const QString &sql, const QList<QVariant> &values)
{
    connect();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql)) fail(q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) fail(q.lastError());
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

// Asks kBatch instruments at a time. Tags and serials go as two parallel arrays that unnest pairs
// row by row, so the n-th tag goes only with the n-th serial. A record matches when its current
// texts have both, and duplicate pairs give duplicate ids.
QStringList PlantServer::recordIdsOf(const QList<Instrument> &instruments)
{
    QStringList ids;
    for (qsizetype i = 0; i < instruments.size(); i += kBatch) {
        QStringList tags;
        QStringList serials;
        for (const Instrument &instrument : instruments.mid(i, kBatch)) {
            tags << instrument.tag;
            serials << instrument.serialNumber;
        }
        ids << idsOf(QStringLiteral("SELECT c.uuid::text FROM zor.task_record_current c JOIN "
                                    "unnest(CAST(? AS text[]), CAST(? AS text[])) AS i(tag, "
                                    "serial_number) ON c.tag = i.tag AND c.serial_number = "
                                    "i.serial_number"),
                     {arrayLiteral(tags), arrayLiteral(serials)});
    }
    return ids;
}

QStringList PlantServer::allRecordIds()
{
    return idsOf(QStringLiteral("SELECT uuid::text FROM zor.task_record"), {});
}

QStringList PlantServer::textVersionIdsOf(const QStringList &recordIds)
{
    QStringList ids;
    for (const QStringList &batch : batches(recordIds))
        ids << idsOf(QStringLiteral("SELECT uuid::text FROM zor.task_record_text WHERE "
                                    "record_uuid = ANY (CAST(? AS uuid[]))"),
                     {arrayLiteral(batch)});
    return ids;
}

QStringList PlantServer::intervalIds()
{
    return idsOf(QStringLiteral("SELECT uuid::text FROM zor.check_interval"), {});
}

namespace {

// Reads the rows for the given ids, kBatch per query, with each batch in server_seq order, the
// order the server received them. Ids the server does not have are simply absent from the result.
// from builds an Item from each row starting at column 0. fail comes in as a function because
// fetch is not a member.
template <typename Item>
QList<Item> fetch(const QString &connection, const QStringList &ids, const char *table,
                  const QList<columns::Column> &list, Item (*from)(const QSqlQuery &, int),
                  const std::function<void(const QSqlError &)> &fail)
{
    QList<Item> items;
    for (const QStringList &batch : batches(ids)) {
        QSqlQuery q(QSqlDatabase::database(connection, false));
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT %1 FROM zor.%2 WHERE uuid = ANY (CAST(? AS "
                                      "uuid[])) ORDER BY server_seq")
                           .arg(columns::serverSelect(list), QLatin1String(table))))
            fail(q.lastError());
        q.addBindValue(arrayLiteral(batch));
        if (!q.exec()) fail(q.lastError());
        while (q.next())
            items << from(q, 0);
    }
    return items;
}

} // namespace

// Connects first because fetch only looks the connection up and would not open it.
QList<TaskRecord> PlantServer::records(const QStringList &ids)
{
    connect();
    return fetch(m_connection, ids, "task_record", columns::record(), &columns::recordFrom,
                 [this](const QSqlError &e) { fail(e); });
}

QList<TextVersion> PlantServer::textVersions(const QStringList &ids)
{
    connect();
    return fetch(m_connection, ids, "task_record_text", columns::text(), &columns::textFrom,
                 [this](const QSqlError &e) { fail(e); });
}

QList<CheckInterval> PlantServer::intervals(const QStringList &ids)
{
    connect();
    return fetch(m_connection, ids, "check_interval", columns::interval(),
                 &columns::intervalFrom, [this](const QSqlError &e) { fail(e); });
}

} // namespace zor::history
