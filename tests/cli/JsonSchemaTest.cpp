// zorcfg --json against the JSON Schema in the tree, written from the README: real outputs of
// every command, done and failed, checked by an independent validator (python3-jsonschema).
#include "VirtualEnvironment.h"
#include "tests/support/MeterWords.h"

#include "cli/CommandTable.h"
#include "cli/HelpTexts.h"
#include "config/Numbers.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace zor;

namespace {

// The schema and the checker script are taken from the source tree, so the test checks against the
// files that are shipped.
const QString kSchema = QStringLiteral(ZOR_SOURCE_DIR "/cli/zorcfg.schema.json");
const QString kChecker = QStringLiteral(ZOR_SOURCE_DIR "/tests/cli/check_json_schema.py");

using zor::test::kMeterWords;
// A copy of the known words with word 5 set to a value the meter cannot hold, so reading it must
// fail.
meter::Words garbled()
{
    meter::Words w = kMeterWords;
    w[5] = 255; // no decimal point a meter holds
    return w;
}

// A signal to stop once the meter has got this many bytes of the command (each port counts
// from 0).
std::function<void(test::VirtualEnvironment &)> signalAt(std::size_t bytes, int signal)
{
    // Returns a case preparation that installs env.signalNow, which the run polls. The shared flag
    // lets the signal fire only once: after it has been sent, later polls return 0 even while the
    // byte count still matches.
    return [bytes, signal](test::VirtualEnvironment &env) {
        // Held in a shared_ptr because std::function copies the lambda, and every copy must see
        // the same flag.
        auto sent = std::make_shared<bool>(false);
        env.signalNow = [&env, bytes, signal, sent]() {
            // env.port is empty until a port is opened, so nothing fires before that.
            const bool now = !*sent && env.port && env.port->meter().written.size() == bytes;
            *sent = *sent || now;
            return now ? signal : 0;
        };
    };
}

// A command line with its console input, expected exit code and an optional change to the
// environment made before the run; the defaults describe a successful run with no input.
struct OutputCase
{
    const char *name;
    QStringList args; // FILE stands for a good settings file, BROKEN for one the meter refuses
    const char *input = "";
    int exitCode = cli::ExitDone;
    std::function<void(test::VirtualEnvironment &)> prepare = {};
};

// Debian's python3 has python3-jsonschema; another python3 earlier on the PATH may not.
QString python()
{
    // /usr/bin is searched first and the whole PATH only as a fallback.
    const QString system =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

// The checker's faults, one a line; "" when every file fits the schema.
QString faults(const QStringList &files)
{
    // Runs the checker with the schema followed by every file and waits at most 120 s.
    QProcess p;
    p.start(python(), QStringList{kChecker, kSchema} + files);
    if (!p.waitForFinished(120000)) return QStringLiteral("the checker did not finish");
    const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // A non-zero exit with no output is turned into a message, so the test cannot read an empty
    // string as success.
    if (p.exitCode() != 0 && said.isEmpty()) return QStringLiteral("the checker failed");
    return said;
}

// Besides the history, XDG_CONFIG_HOME is also sent into the temporary directory, so any
// configuration a command stores stays there.
class JsonSchema : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray oldData = qgetenv("XDG_DATA_HOME");
    QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Without python3 no output could be checked, so the test fails at once.
        ASSERT_FALSE(python().isEmpty()) << "python3 is missing";
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        config::setDecimalSeparator(u',');
        const QString good = dir.filePath(QStringLiteral("t.dig"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZOR_FIXTURES "/settings-default.dig"), good));
        // Decimal point 99 and range 9: refused before the meter is touched, two lines.
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = in.readAll().split('\n');
        // Index 3 gets the decimal point and index 4 the range; each replacement keeps the '\r' of
        // the CRLF line ends.
        lines[3] = "99\r";
        lines[4] = "9\r";
        QFile broken(dir.filePath(QStringLiteral("broken.dig")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(lines.join('\n'));
    }
    void TearDown() override
    {
        config::resetDecimalSeparator();
        qputenv("XDG_DATA_HOME", oldData);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
};

TEST_F(JsonSchema, EveryCommandsOutputFitsTheSchema)
{
    // A case preparation that sets env.prepare in turn, so the fault is applied to the port the
    // run opens.
    const auto noInterface = [](test::VirtualEnvironment &env) {
        env.prepare = [](auto &p) { p.meter().noInterface = true; };
    };
    // clang-format off
    const OutputCase cases[] = {
        {"show",              {"show", "FILE", "--test", "12,5"}},
        {"show broken",       {"show", "BROKEN"}},
        {"plot",              {"plot", "FILE", "-o", "OUT/c.svg"}},
        {"plot unwritable",   {"plot", "FILE", "-o", "OUT/none/c.svg"}, "", cli::ExitFileFault},
        {"read",              {"read", "--port", "COM1", "-o", "OUT/read.dig"}},
        {"read garbled",      {"read", "--port", "COM1"}, "", cli::ExitDeviceFault, [](auto &env) { env.meterWords = garbled(); }},
        {"read no interface", {"read", "--port", "COM1"}, "", cli::ExitDeviceFault, noInterface},
        {"read no port",      {"read", "--port", "COM2"}, "", cli::ExitDeviceFault, [](auto &env) { env.cannotOpen = {2}; }},
        {"verify differs",    {"verify", "FILE", "--port", "COM1"}, "", cli::ExitMismatch},
        {"write",             {"write", "FILE", "--port", "COM1", "--verify"}},
        {"verify equal",      {"verify", "FILE", "--port", "COM1"}},
        {"restore",           {"restore", "last", "--port", "COM1"}},
        {"write refused",     {"write", "BROKEN", "--port", "COM1"}, "", cli::ExitFileFault},
        {"calibrate",         {"calibrate", "FILE", "--port", "COM1"}, "3\n1998\n"},
        {"calibrate stopped", {"calibrate", "FILE", "--port", "COM1"}, "5\n", cli::ExitUsage},
        {"series",            {"series", "FILE", "--port", "COM1", "--log", "OUT/s.csv"}, "\nq\n"},
        {"series failed",     {"series", "FILE", "--port", "COM1"}, "q\n", cli::ExitDeviceFault, noInterface},
        {"ports",             {"ports"}},
        {"ports assigned",    {"ports", "--assign", "COM3=/dev/pts/9"}},
        {"history",           {"history", "-n", "50"}},
        {"report",            {"report", "last", "-o", "OUT/r.pdf"}},
        {"report none",       {"report", "999", "-o", "OUT/r.pdf"}, "", cli::ExitFileFault},
        {"report newest",     {"report", "-o", "OUT/r2.pdf", "--tag", "LT-301"}},
        {"report series",     {"report", "--series", "1..3", "-o", "OUT/s.pdf"}},
        {"probe",             {"probe", "--port", "COM1"}},
        {"probe no interface", {"probe", "--port", "COM1"}, "", cli::ExitDeviceFault, noInterface},
        // Stopped by a signal: the exit code a shell expects, the result "interrupted" with the
        // signal, and the words as found given back where a write may have reached the meter.
        {"read interrupted",  {"read", "--port", "COM1"}, "", 143, signalAt(5, SIGTERM)},
        {"write interrupted", {"write", "FILE", "--port", "COM1"}, "", 130, signalAt(33 + 20, SIGINT)},
        {"verify interrupted", {"verify", "FILE", "--port", "COM1"}, "", 129, signalAt(10, SIGHUP)},
        {"calibrate interrupted", {"calibrate", "FILE", "--port", "COM1"}, "3\n", 130, signalAt(33 + 65 + 5, SIGINT)},
        {"series interrupted", {"series", "FILE", "--port", "COM1", "--log", "OUT/i.csv"}, "\n\n", 143, signalAt(33 + 40, SIGTERM)},
        {"restore interrupted", {"restore", "last", "--port", "COM1"}, "", 130, signalAt(33 + 10, SIGINT)},
        {"report text version", {"report", "1", "-o", "OUT/r3.pdf", "--serial", "S-7"}},
        {"fleet",             {"fleet"}},
        {"fleet due",         {"fleet", "--due", "400"}},
        {"fleet interval",    {"fleet", "--tag", "LT-301", "--interval", "6"}},
        {"history due",       {"history", "--due"}},
        {"history no server", {"history", "--sync"}, "", cli::ExitUsage},
        // A port nothing listens on: refused at once, the records stay here.
        {"history server",    {"history", "--server", "postgresql://zor@127.0.0.1:1/plant"}},
        {"history listed with a server", {"history", "-n", "2"}},
        {"history sync refused", {"history", "--sync"}, "", cli::ExitDeviceFault},
        {"write and sync refused", {"write", "FILE", "--port", "COM1"}},
        {"usage",             {"wirte", "FILE"}, "", cli::ExitUsage},
        {"usage of a command", {"ports", "--unassign"}, "", cli::ExitUsage},
    };
    // clang-format on
    // One meter on the desk for all of them; a case's misbehaviour lasts for that case only.
    test::VirtualEnvironment env;
    // The cases run in order on one meter and one history, and later cases depend on earlier ones.
    // For example, "verify differs" runs before "write" and "verify equal" after it, and "restore
    // last" and "report last" need the records made before them.
    env.meterWords = kMeterWords;
    QStringList files;
    for (const OutputCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Saved so that a case with a preparation cannot leave changed words, such as the garbled
        // ones, for the next case.
        const meter::Words before = env.meterWords;
        if (c.prepare) c.prepare(env);
        QStringList args = c.args;
        // The placeholders are swapped for real paths inside the temporary directory.
        for (QString &arg : args) {
            arg.replace(QStringLiteral("BROKEN"), dir.filePath(QStringLiteral("broken.dig")));
            arg.replace(QStringLiteral("FILE"), dir.filePath(QStringLiteral("t.dig")));
            arg.replace(QStringLiteral("OUT"), dir.path());
        }
        QString out;
        QString err;
        EXPECT_EQ(env.zorcfg(args << "--json"
                                  << "--lang"
                                  << "en",
                             QString::fromUtf8(c.input), out, err),
                  c.exitCode)
            << err.toStdString();
        // Every run, failed ones included, must print exactly one JSON object.
        QJsonParseError parse{};
        EXPECT_TRUE(QJsonDocument::fromJson(out.toUtf8(), &parse).isObject())
            << "one object: " << parse.errorString().toStdString();
        // One output file per case, named after the case with spaces turned into dashes, e.g.
        // "read no port" gives read-no-port.json.
        const QString file = dir.filePath(QString::fromUtf8(c.name).replace(u' ', u'-') + ".json");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(out.toUtf8());
        files << file;
        // Only cases with a preparation are reset. A plain write keeps its effect on the meter on
        // purpose, because later cases rely on it.
        if (c.prepare) {
            env.prepare = {};
            env.signalNow = {};
            env.noted = {};
            env.cannotOpen.clear();
            env.meterWords = before;
        }
    }
    // All files are checked in one run of the checker; an empty result means every output fits the
    // schema.
    EXPECT_EQ(faults(files), QString());
}

// The schema holds every command to its keys, and an interrupted task to its signal.
TEST_F(JsonSchema, WhatTheReadmeDoesNotListIsAFault)
{
    // Hand-written outputs that the schema must reject, each with a fragment of the validator's
    // message.
    const struct
    {
        const char *name;
        const char *json;
        const char *fault;
    } rows[] = {
        {"a key not listed",
         R"({"command": "plot", "exitCode": 0, "messages": [], "errors": [],
             "file": "t.dig", "output": "c.svg", "size": 12})",
         "'size' was unexpected"},
        {"an interruption without its signal",
         R"({"command": "read", "exitCode": 130, "messages": [], "errors": [], "port": "COM1",
             "device": "/dev/pts/3", "historyId": 3, "result": "interrupted", "warnings": []})",
         "'signal' is a required property"},
        {"an exit code no signal gives",
         R"({"command": "read", "exitCode": 137, "messages": [], "errors": [], "warnings": []})",
         "137 is not one of"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString file =
            dir.filePath(QString::fromUtf8(row.name).replace(u' ', u'-') + ".json");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(row.json);
        f.close();
        // Each file is checked on its own, so the message found belongs to that row.
        const QString said = faults({file});
        EXPECT_TRUE(said.contains(QString::fromUtf8(row.fault))) << said.toStdString();
    }
}

// The exit codes --help and the manual list (from one table) are those the schema allows.
TEST_F(JsonSchema, TheHelpListsTheExitCodesTheSchemaAllows)
{
    QFile f(kSchema);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the enum of properties.exitCode from the schema.
    const QJsonArray allowed = QJsonDocument::fromJson(f.readAll())
                                   .object()[QStringLiteral("properties")]
                                            [QStringLiteral("exitCode")][QStringLiteral("enum")]
                                   .toArray();
    QList<int> schemaCodes;
    for (const QJsonValue &v : allowed)
        schemaCodes << v.toInt();
    QList<int> tableCodes;
    for (const cli::ExitCodeEntry &e : cli::exitCodeTable())
        tableCodes << int(e.code);
    // Comparing the lists checks the order as well as the values.
    EXPECT_EQ(tableCodes, schemaCodes);
    // The help text in both language indices must list every code.
    for (const int language : {0, 1}) {
        const QString help = cli::generalHelp(language);
        for (const int code : schemaCodes)
            EXPECT_TRUE(help.contains(QRegularExpression(QStringLiteral("\\n  %1 ").arg(code))))
                << code << "\n"
                << help.toStdString();
    }
}

} // namespace
