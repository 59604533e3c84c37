/*
 * Turns a libpq connection URI into keyword and value pairs, refusing any form it cannot pass on
 * with a bilingual zor::Error. From those pairs it builds the option string for Qt's PostgreSQL
 * driver, adding short timeouts. The user settings keep the URI text itself. setConfiguredServer
 * parses before writing, so a URI that parse refuses is not stored, and configuredServer parses
 * again on each read.
 */
#include "history/ServerAddress.h"

#include "platform/Error.h"
#include "platform/UserSettings.h"
#include "texts/Phrase.h"

#include <QRegularExpression>
#include <QUrl>

namespace zor::history {

namespace {

const QString kServerKey = QStringLiteral("history/server");

constexpr Phrase kNotUri{"„%1“ ist keine Adresse eines PostgreSQL-Servers: %2",
                         "'%1' is no address of a PostgreSQL server: %2"};
constexpr Phrase kScheme{"sie beginnt mit postgresql://", "it begins with postgresql://"};
constexpr Phrase kPassword{"sie enthält ein Passwort; es gehört in ~/.pgpass (oder die Datei in "
                           "PGPASSFILE), damit nichts Geheimes in den Einstellungen steht",
                           "it holds a password; that goes into ~/.pgpass (or the file "
                           "PGPASSFILE names), so that nothing secret is kept in the settings"};
constexpr Phrase kPort{"der Port %1 ist keine Zahl", "the port %1 is no number"};
constexpr Phrase kParameter{"der Parameter „%1“ hat keinen Wert",
                            "the parameter '%1' has no value"};
constexpr Phrase kSemicolon{"„;“ kann in keinem Wert stehen", "no value can hold ';'"};

// libpq's own defaults beside these: the window and a task never wait long for a server.
const std::pair<const char *, const char *> kDefaults[] = {
    {"connect_timeout", "5"},          {"keepalives_idle", "10"},
    {"keepalives_interval", "5"},      {"keepalives_count", "3"},
    {"application_name", "zor48x24"},  {"options", "-c statement_timeout=60000"},
};

// Builds the message for language index 0 and then 1, filling the reason's %1 only when a detail
// is given, and throws both texts in one zor::Error.
[[noreturn]] void refuse(const QString &uri, const Phrase &why, const QString &what = {})
{
    const auto text = [&](int l) {
        QString reason = say(why, l);
        if (!what.isEmpty()) reason = reason.arg(what);
        return say(kNotUri, l).arg(uri, reason);
    };
    throw Error(text(0), text(1));
}

QString decoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

ServerAddress ServerAddress::parse(const QString &uri)
{
    ServerAddress a;
    a.uri = uri.trimmed();
    QString rest = a.uri;
    bool schemed = false;
    // Both scheme spellings are accepted; anything else is refused before any part is split off.
    for (const char *scheme : {"postgresql://", "postgres://"})
        if (rest.startsWith(QLatin1String(scheme))) {
            rest = rest.mid(qsizetype(qstrlen(scheme)));
            schemed = true;
        }
    if (!schemed) refuse(a.uri, kScheme);
    QString query;
    // Parts are cut off one after another. The query goes first, after the first '?', then the
    // database after the first '/', then the user info before the last '@', leaving only the host
    // list.
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    QString database;
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
        database = decoded(rest.mid(slash + 1));
        rest = rest.left(slash);
    }
    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0) {
        const QString user = rest.left(at);
        const qsizetype colon = user.indexOf(u':');
        // A colon followed by anything is a password and is refused, while "u:@h" passes with user
        // u. Without a colon, left(-1) returns the whole user text.
        if (colon >= 0 && colon + 1 < user.size()) refuse(a.uri, kPassword);
        if (!user.isEmpty()) a.parameters.append({QStringLiteral("user"), decoded(user.left(colon))});
        rest = rest.mid(at + 1);
    }
    // host[:port][,host[:port]…]; an IPv6 address in brackets.
    QStringList hosts;
    QStringList ports;
    // Group 1 is a bracketed IPv6 address or everything up to the first colon, and group 2 is the
    // optional port; "[::1]:5433" gives host ::1 and port 5433.
    static const QRegularExpression hostPort(QStringLiteral("^(\\[[^\\]]*\\]|[^:]*)(?::(.*))?$"));
    for (const QString &part : rest.split(u',', Qt::SkipEmptyParts)) {
        const auto m = hostPort.match(part);
        QString host = decoded(m.captured(1));
        if (host.startsWith(u'[')) host = host.mid(1, host.size() - 2);
        const QString port = m.captured(2);
        bool number = true;
        if (!port.isEmpty()) port.toUInt(&number);
        if (!number) refuse(a.uri, kPort, port);
        hosts << host;
        // An empty port is kept as an empty slot so the lists stay aligned: "a:5433,b" yields host
        // a,b and port "5433,". The port keyword is left out only when every slot is empty.
        ports << port;
    }
    if (!hosts.isEmpty()) a.parameters.append({QStringLiteral("host"), hosts.join(u',')});
    if (std::any_of(ports.cbegin(), ports.cend(), [](const QString &p) { return !p.isEmpty(); }))
        a.parameters.append({QStringLiteral("port"), ports.join(u',')});
    if (!database.isEmpty()) a.parameters.append({QStringLiteral("dbname"), database});
    for (const QString &item : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        // eq <= 0 refuses an item without '=' or with an empty keyword; an empty value after '='
        // is allowed.
        if (eq <= 0) refuse(a.uri, kParameter, decoded(item));
        const QString keyword = decoded(item.left(eq));
        if (keyword == QLatin1String("password")) refuse(a.uri, kPassword);
        a.parameters.append({keyword, decoded(item.mid(eq + 1))});
    }
    // Qt's driver takes ';' for a space between keywords.
    for (const auto &[keyword, value] : std::as_const(a.parameters))
        if (value.contains(u';') || keyword.contains(u';')) refuse(a.uri, kSemicolon);
    return a;
}

QString ServerAddress::value(const QString &keyword) const
{
    // When a keyword appears more than once, the first pair wins.
    for (const auto &[k, v] : parameters)
        if (k == keyword) return v;
    return {};
}

QString ServerAddress::connectOptions() const
{
    QList<std::pair<QString, QString>> all = parameters;
    // A default is added only when no parameter has its keyword, so a URI's own connect_timeout
    // replaces the 5 seconds.
    for (const auto &[keyword, value] : kDefaults)
        if (!std::any_of(all.cbegin(), all.cend(), [&](const auto &p) {
                return p.first == QLatin1String(keyword);
            }))
            all.append({QLatin1String(keyword), QLatin1String(value)});
    QStringList words;
    for (const auto &[keyword, value] : all) {
        QString quoted = value;
        // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is
        // not doubled again; it's becomes 'it\'s'.
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        words << keyword + QStringLiteral("='") + quoted + u'\'';
    }
    return words.join(u' ');
}

QString configuredServerUri()
{
    return userSettings()->value(kServerKey).toString();
}

std::optional<ServerAddress> configuredServer()
{
    const QString uri = configuredServerUri();
    if (uri.isEmpty()) return std::nullopt;
    // A stored value that no longer parses throws here rather than returning nullopt.
    return ServerAddress::parse(uri);
}

void setConfiguredServer(const QString &uri)
{
    const QString kept = uri.trimmed();
    // Parsing only validates. It throws before the settings are touched, and its result is
    // discarded because the trimmed text is what gets stored.
    if (!kept.isEmpty()) ServerAddress::parse(kept);
    writeUserSettings([&kept](QSettings &settings) {
        if (kept.isEmpty())
            settings.remove(kServerKey);
        else
            settings.setValue(kServerKey, kept);
    });
}

} // namespace zor::history
