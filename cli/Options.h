#pragma once

#include "cli/Zorcfg.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zor::cli {

enum class Command { Show, Read, Write, Verify, Calibrate, Series };

struct Options
{
    Command command = Command::Show;
    QString file;                   // FILE.dig
    std::optional<QString> test;    // show --test VALUE
    std::optional<PortChoice> port; // device commands
    QString portName;               // "COM2", or the --device path: names the port in messages
    QString output;                 // read -o FILE.dig
    QString log;                    // series --log FILE.csv
    int language = 0;               // 0 German, 1 English
    bool json = false;
};

// The arguments understood: options to run, a help text to print, or a usage error.
struct ParsedArguments
{
    std::optional<Options> options;
    QString help;
    QString error; // one line naming the argument at fault
};

ParsedArguments parseArguments(const QStringList &args);

QString commandName(Command c);

} // namespace zor::cli
