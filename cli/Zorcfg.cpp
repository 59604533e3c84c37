#include "cli/Zorcfg.h"

#include "cli/CommandContext.h"
#include "cli/CommandTable.h"
#include "cli/HistoryCommands.h"
#include "history/HistoryStore.h"
#include "platform/Error.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zor::cli {

namespace {

// The table's texts in the language of --lang while a command runs.
class LanguageScope
{
public:
    explicit LanguageScope(int language) : m_saved(zor::Language)
    {
        FillTextTable();
        zor::Language = language;
    }
    ~LanguageScope() { zor::Language = m_saved; }

private:
    int m_saved;
};

// A usage error: one line on standard error, and with --json an object on standard output.
int usageError(const ParsedArguments &parsed, QTextStream &out, QTextStream &err)
{
    err << "zorcfg: " << parsed.error << '\n';
    err.flush();
    if (parsed.json) {
        const QJsonObject o{{QStringLiteral("command"), QJsonValue::Null},
                            {QStringLiteral("exitCode"), int(ExitUsage)},
                            {QStringLiteral("messages"), QJsonArray()},
                            {QStringLiteral("errors"), QJsonArray{parsed.error}}};
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        out.flush();
    }
    return ExitUsage;
}

const Phrase kStandardOutput{"Standardausgabe: %1", "standard output: %1"};

int run(const ParsedArguments &parsed, QTextStream &in, QTextStream &out, QTextStream &err,
        Environment &env)
{
    if (!parsed.error.isEmpty()) return usageError(parsed, out, err);
    if (!parsed.options) {
        out << parsed.help;
        return ExitDone;
    }
    const Options &o = *parsed.options;
    LanguageScope language(o.language);
    Printer printer(out, err, o.json, env.isTerminal(1), env.isTerminal(2));
    printer.set(QStringLiteral("command"), commandName(o.command));
    history::HistoryStore store;
    Context c{o, in, env, printer, store};
    const int exitCode = commandEntry(o.command).run(c);
    // The records made go to the plant's server now; its result changes nothing of the command's.
    if (c.lastRecord) syncAfterTasks(c);
    printer.finish(exitCode);
    return exitCode;
}

} // namespace

int runZorcfg(const QStringList &args, QTextStream &in, QTextStream &out, QTextStream &err,
              Environment &env)
{
    const int defaultLanguage = languageFromEnvironment(
        env.variable("LC_ALL"), env.variable("LC_MESSAGES"), env.variable("LANG"));
    const ParsedArguments parsed = parseArguments(args, defaultLanguage);
    const int exitCode = run(parsed, in, out, err, env);
    // Data that did not arrive is a failure as a file that could not be written, where the
    // command had not failed otherwise.
    const std::optional<int> failure = finishOutput(out);
    if (!failure) return exitCode;
    const int l = parsed.options ? parsed.options->language : parsed.language;
    const auto [german, english] = systemCause(*failure);
    err << "zorcfg: " << say(kStandardOutput, l).arg(l == 1 ? english : german) << '\n';
    err.flush();
    return exitCode == ExitDone || exitCode == ExitMismatch ? int(ExitFileFault) : exitCode;
}

bool drawsText(const QStringList &args)
{
    const ParsedArguments parsed = parseArguments(args, 1);
    return parsed.options && commandEntry(parsed.options->command).drawsText;
}

} // namespace zor::cli
