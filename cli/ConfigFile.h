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

// The words a write task sends, with the calibration values of a fresh program; words 0, 2
// and 8 are the meter's own and stay 0 here. Throws ConvertError from the thresholds.
meter::Words wordsToWrite(const config::Record &record);

// The fields of the configuration record, as the main window shows them (labels are the
// controls' names), with their JSON keys: decimalPoint, input1, display1, input2, display2,
// polarity ("both" / "positive"), contactMode ("normal" / "inverted" / "unused"), contactOn,
// contactOff. A text that is no number gives null.
Fields recordFields(const config::Record &record);

// The contact mode and the polarity as JSON values.
QString contactModeKey(config::ContactMode mode);
QString polarityKey(bool plusOnly);

// A configuration field the meter holds, as it reads back from the words.
struct Difference
{
    QString field; // the control's name: "Skalout2"
    QString key;   // the JSON key: "display2"
    QString file;
    QString meter;
    QJsonValue fileValue;
    QJsonValue meterValue;
};
// The fields in which the meter's words differ from the words a write of the file would send.
// The calibration words 0 and 2, the thresholds in raw units 6 and 7 (they depend on the
// calibration values of the program that wrote them), word 8 and the marker 15 are not compared.
QList<Difference> compareMeterFields(const meter::Words &file, const meter::Words &meter);

} // namespace zor::cli
