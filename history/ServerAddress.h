#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace zor::history {

// A plant's PostgreSQL server as a libpq connection URI,
// "postgresql://anna@plant-db:5432/zor?sslmode=verify-full": what this user keeps of it. Never a
// password: libpq takes it from ~/.pgpass or the file PGPASSFILE names. Its parameters
// (sslmode, sslrootcert, connect_timeout …) go to libpq as they are.
struct ServerAddress
{
    QString uri; // as given
    // libpq's keywords and values: host, port, dbname, user and the URI's parameters.
    QList<std::pair<QString, QString>> parameters;

    // Throws zor::Error saying what does not fit: not such a URI, a password in it.
    static ServerAddress parse(const QString &uri);
    // The keywords for Qt's PostgreSQL driver, with a short connect timeout and keepalives
    // unless the URI gives its own: "host='plant-db' port='5432' … connect_timeout='5'".
    QString connectOptions() const;
    // The value of a keyword; empty when not given.
    QString value(const QString &keyword) const;
};

// The server this user's history exchanges with; nullopt when none is set. Throws zor::Error
// when the setting is no such URI.
std::optional<ServerAddress> configuredServer();
// The setting as it is kept, also when it is no such URI; empty for none.
QString configuredServerUri();
// Keeps uri as this user's server (checked first), or none for an empty one. Throws zor::Error
// when it is no URI for a server or the settings cannot be written.
void setConfiguredServer(const QString &uri);

} // namespace zor::history
