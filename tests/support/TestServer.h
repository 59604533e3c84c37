#pragma once

// The PostgreSQL server the test run started in a temporary folder (scripts/pg-test-server.sh,
// a ctest fixture): a database of its own per test set up as a plant's history, login roles
// with their passwords in a pgpass file, SQL as its administrator, and stopping and starting it.
#include "history/PlantServer.h"
#include "history/ServerAddress.h"
#include "platform/Error.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QUuid>
#include <gtest/gtest.h>

namespace zor::test {

class TestServer
{
public:
    TestServer()
    {
        QFile state(QStringLiteral(ZOR_PG_STATE));
        if (!state.open(QIODevice::ReadOnly)) return;
        for (const QByteArray &line : state.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            const QString value = QString::fromLocal8Bit(line.mid(eq + 1));
            if (line.startsWith("PGTEST_PORT=")) port = value.toInt();
            if (line.startsWith("PGTEST_SOCKET=")) socket = value;
        }
    }
    bool running() const { return port > 0; }

    // What its administrator reaches without a password, on its socket.
    QString adminUri(const QString &database) const
    {
        return QStringLiteral("postgresql://zor_admin@/%1?host=%2&port=%3")
            .arg(database, socket)
            .arg(port);
    }
    // A laptop's address: TCP with a password from the pgpass file.
    QString uri(const QString &user, const QString &database) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(port).arg(database);
    }

    // A new database set up as a plant's history by its administrator; its name.
    QString newPlant()
    {
        const QString name = QStringLiteral("plant_") +
                             QUuid::createUuid().toString(QUuid::Id128).left(12);
        admin(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + name});
        history::PlantServer(history::ServerAddress::parse(adminUri(name))).initialise();
        return name;
    }

    // Statements as the administrator; the first failure is a test failure.
    void admin(const QString &database, const QStringList &statements)
    {
        for (const QString &sql : statements) {
            const QString error = run(adminUri(database), {sql});
            EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
        }
    }

    // Statements through the address uri, one after the other on one connection: "" when they
    // succeeded, else what the server said to the first that failed. rows: what the last
    // returned, each a row of texts.
    static QString run(const QString &uri, const QStringList &statements,
                       QList<QStringList> *rows = nullptr)
    {
        const QString name = QStringLiteral("zor-test-sql");
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(history::ServerAddress::parse(uri).connectOptions());
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SET client_min_messages = warning"));
                for (const QString &sql : statements)
                    if (error.isEmpty() && !q.exec(sql)) error = q.lastError().databaseText();
                while (error.isEmpty() && rows && q.next()) {
                    QStringList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i).toString();
                    *rows << row;
                }
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return error;
    }

    // The first value of what the administrator's query returns.
    QString value(const QString &database, const QString &sql)
    {
        QList<QStringList> rows;
        const QString error = run(adminUri(database), {sql}, &rows);
        EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
        return rows.value(0).value(0);
    }

    // A login role in a group role (zor_technician, zor_reader) with its password, and the
    // line for it in the pgpass file at pgpass (kept 0600, as libpq wants it).
    void addLogin(const QString &user, const QString &password, const QString &group,
                  const QString &pgpass)
    {
        admin(QStringLiteral("postgres"),
              {QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                              "'%1') THEN CREATE ROLE %1 LOGIN; END IF; END $$")
                   .arg(user),
               QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(user, password),
               QStringLiteral("GRANT %1 TO %2").arg(group, user)});
        QFile file(pgpass);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(port).arg(user, password).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // The server stopped (its data kept) and started again on the same port.
    static bool stop() { return script(QStringLiteral("stop")); }
    static bool start() { return script(QStringLiteral("start")); }

    int port = 0;
    QString socket;

private:
    static bool script(const QString &command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("bash"),
                {QStringLiteral(ZOR_PG_SCRIPT), command, QStringLiteral(ZOR_PG_STATE)});
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
};

} // namespace zor::test
