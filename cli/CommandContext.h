#pragma once

// What the commands of zorcfg share: the command line's options, the streams, the world and the
// history, and the steps every command takes the same way.
#include "cli/ConfigFile.h"
#include "cli/Environment.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "meter/DeviceBlock.h"

#include <QJsonArray>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace zor::history {
class HistoryStore;
}

namespace zor::cli {

struct TaskOutcome;

struct Context
{
    const Options &o;
    QTextStream &in;
    Environment &env;
    Printer &p;
    history::HistoryStore &history;
    std::optional<qint64> lastRecord = {}; // the id of the last task recorded
};

void printMemo(Context &c, const QStringList &memo);
// The file as the desktop program restores it. Its scaling must be computable and its
// thresholds whole numbers; a device command that writes also needs every value the meter
// must hold to fit (nothing is sent otherwise). The recompute's warnings are shown. nullopt
// after the error was shown.
std::optional<SettingsFile> loadFile(Context &c, bool writes);
// An output file is checked before a long task, not found unwritable after it.
bool writable(Context &c, const QString &path);
// The thresholds the written words hold limited to their word: a message each, and "limited"
// in JSON. block: the calibration values they were made with.
void sayLimited(Context &c, const config::Record &record, const meter::DeviceBlock &block,
                const std::optional<meter::Words> &written);

// "COM1 is /dev/pts/3" once, when a device given by its path stands in for the port.
void sayDevicePath(Context &c);

// The commands: each returns its exit code.
int show(Context &c);
int plot(Context &c);
int read(Context &c);
int verify(Context &c);
int write(Context &c);
int calibrate(Context &c);
int series(Context &c);
int restore(Context &c);
int probe(Context &c);

} // namespace zor::cli
