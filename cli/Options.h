#pragma once

#include "cli/Environment.h"
#include "cli/HistoryOptions.h"
#include "history/TaskRecord.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace zor::cli {

enum class Command {
    Show,
    Read,
    Write,
    Verify,
    Calibrate,
    Series,
    Ports,
    Plot,
    History,
    Report,
    Restore,
    Probe,
    Fleet,
};

struct Options
{
    Command command = Command::Show;
    QString file;                   // FILE.dig
    std::optional<QString> test;    // show, plot --test VALUE, a number with '.' or ','
    std::optional<PortChoice> port; // device commands
    QString output;                 // read -o FILE.dig, plot -o OUT.svg|OUT.png
    QString log;                    // series --log FILE.csv
    QString record;                 // report, restore: a history ID or "last"
    std::optional<std::pair<qint64, qint64>> series; // report --series FROM..TO
    history::JobInfo job; // --tag … --company, --reference, --reference-due; empty: not given
    int count = 20;                 // history -n N: the newest N records
    bool verify = false;            // write, calibrate, series --verify: read back and compare
    int language = 0;               // 0 German, 1 English
    bool json = false;
    std::optional<std::pair<int, QString>> assign; // ports --assign COMn=DEVICE
    std::optional<int> unassign;                   // ports --unassign COMn
    HistoryOptions history; // history --server … --due, fleet --due --interval

    // "COM2"; "COM1" for --device, as the settings files store it; empty without a port.
    QString portName() const;
};

// The arguments understood: options to run, a help or version text to print, or a usage error.
// Options and words come in any order; "--" ends the options.
struct ParsedArguments
{
    std::optional<Options> options;
    QString help;  // --help: the text to print
    QString error; // one line naming the argument at fault, in the language below
    // Known even when the arguments are not understood: how to report.
    int language = 0;
    bool json = false;
};

// defaultLanguage: what --lang is when not given.
ParsedArguments parseArguments(const QStringList &args, int defaultLanguage);

// German when the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty starts with
// "de", else English (the order in which the C library looks at them).
int languageFromEnvironment(const QString &lcAll, const QString &lcMessages, const QString &lang);

QString commandName(Command c);

// The candidate closest to a mistyped word, when it is close enough to be what was meant.
std::optional<QString> closestMatch(const QString &word, const QStringList &candidates);

// "12.5" or "12,5" as a number; nullopt for anything else.
std::optional<double> parseTestValue(const QString &text);

} // namespace zor::cli
