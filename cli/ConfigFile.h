#pragma once

#include "cli/Output.h"
#include "config/Contact.h"
#include "config/Record.h"
#include "meter/DeviceBlock.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zor::cli {

// The memo lines the configuration operations write; beeps are not heard on a command line.
class MemoLines : public config::Effects
{
public:
    void beep() override {}
    void appendMem(const QString &line) override { lines << line; }
    void clearMem() override { lines.clear(); }

    QStringList lines;
};

// A settings file as the program's start-up restore leaves the main window.
struct SettingsFile
{
    config::Record record;
    QString PortName;
    int PortNumber = 1;
    bool PowerOn = true;
    bool SignalOn = true;
    int Language = 0;
    QStringList memo; // lines of the last recompute
    // The range as the file holds it: the record holds no range (-1) for one beyond the table.
    QString rangeAsHeld;
};

// Read the lines, ApplySettingsLines, ApplyInputRange, Skalin2 from line 7, RecomputeScaling.
// Throws zor::Error naming the file.
SettingsFile loadSettings(const QString &path);

// The main window after the first-run port dialog: 20 mA, DP0, 0 … 20 onto 0 … 2000, Testin1 10.
config::Record firstRunRecord();

// Saves a configuration read from a meter: everything the meter does not hold is taken from
// the first-run values, the port number and the language. Throws zor::Error.
void saveMeterSettings(const QString &path, const config::Record &record, int portNumber,
                       int language);

// Throws zor::Error naming the file when it cannot be written (checked before a long task).
void checkWritable(const QString &path);

// Appends one line to a CSV log, the header first when the log is new. The whole file is
// rewritten as writeWholeFile does, so a failed append leaves the log as it was. Throws
// zor::Error.
void appendCsvLine(const QString &path, const QString &header, const QString &line);

// The fields of the configuration record, as the main window shows them (labels are the
// controls' names), with their JSON keys: decimalPoint, input1, display1, input2, display2,
// polarity ("both" / "positive"), contactMode ("normal" / "inverted" / "unused"), contactOn,
// contactOff. A text that is no number gives null.
Fields recordFields(const config::Record &record);

} // namespace zor::cli
