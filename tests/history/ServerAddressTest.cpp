// A plant server's address: a libpq URI taken apart into libpq's keywords for Qt's driver,
// libpq's own forms (a socket folder, IPv6, several hosts), short timeouts unless the URI gives
// its own, and what is refused.
#include "tests/support/TestSupport.h"

#include "history/ServerAddress.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

using namespace zor::history;

namespace {

TEST(ServerAddress, ALibpqUriBecomesTheKeywordsOfQtsDriver)
{
    const struct
    {
        const char *uri;
        const char *keywords; // "keyword=value" each, ' ' between, in the URI's order
    } rows[] = {
        {"postgresql://anna@plant-db:5433/zor?sslmode=verify-full&sslrootcert=/etc/ca.pem",
         "user=anna host=plant-db port=5433 dbname=zor sslmode=verify-full sslrootcert=/etc/ca.pem"},
        {"postgres:///zor?host=/var/run/postgresql", "dbname=zor host=/var/run/postgresql"},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/zor", "host=/var/run/postgresql dbname=zor"},
        {"postgresql://[::1]:5432/zor", "host=::1 port=5432 dbname=zor"},
        {"postgresql://a:1,b:2/zor", "host=a,b port=1,2 dbname=zor"},
        {"postgresql://anna:@plant-db", "user=anna host=plant-db"},
        {"postgresql://plant-db/my%20plant?application_name=x", "host=plant-db dbname=my plant application_name=x"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.uri);
        const ServerAddress a = ServerAddress::parse(QString::fromUtf8(row.uri));
        QStringList keywords;
        for (const auto &[keyword, value] : a.parameters)
            keywords << keyword + u'=' + value;
        EXPECT_EQ(keywords.join(u' '), QString::fromUtf8(row.keywords));
        EXPECT_EQ(a.uri, QString::fromUtf8(row.uri));
    }
}

TEST(ServerAddress, TheDriverGetsShortTimeoutsUnlessTheUriSaysOtherwiseAndQuotedValues)
{
    const QString options =
        ServerAddress::parse(QStringLiteral("postgresql://plant-db/zor?connect_timeout=2&"
                                            "application_name=it%27s%5Cx"))
            .connectOptions();
    EXPECT_TRUE(options.startsWith(QStringLiteral("host='plant-db' dbname='zor' "
                                                  "connect_timeout='2' "
                                                  "application_name='it\\'s\\\\x'")))
        << options.toStdString();
    EXPECT_EQ(options.count(QStringLiteral("connect_timeout")), 1);
    EXPECT_TRUE(options.contains(QStringLiteral("keepalives_idle='10'")));
    EXPECT_TRUE(options.contains(QStringLiteral("options='-c statement_timeout=60000'")));
    EXPECT_TRUE(ServerAddress::parse(QStringLiteral("postgresql://h/d"))
                    .connectOptions()
                    .contains(QStringLiteral("connect_timeout='5'")));
}

TEST(ServerAddress, WhatIsNoAddressOrHoldsASecretIsRefused)
{
    const struct
    {
        const char *uri;
        const char *why;
    } rows[] = {
        {"plant-db/zor", "it begins with postgresql://"},
        {"postgresql://anna:secret@plant-db/zor", "it holds a password"},
        {"postgresql://plant-db/zor?password=secret", "it holds a password"},
        {"postgresql://plant-db:port/zor", "the port port is no number"},
        {"postgresql://plant-db/zor?sslmode", "the parameter 'sslmode' has no value"},
        {"postgresql://plant-db/zor?application_name=a%3Bb", "no value can hold ';'"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.uri);
        try {
            ServerAddress::parse(QString::fromUtf8(row.uri));
            ADD_FAILURE() << "taken";
        } catch (const zor::Error &e) {
            EXPECT_TRUE(e.message(1).startsWith(
                QStringLiteral("'%1' is no address of a PostgreSQL server: %2")
                    .arg(QString::fromUtf8(row.uri), QString::fromUtf8(row.why))))
                << e.message(1).toStdString();
        }
    }
}

} // namespace
