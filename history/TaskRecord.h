#pragma once

#include "meter/DeviceBlock.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zor::history {

enum class TaskName { Read, Write, Calibrate, Restore, Verify };

// "read", "write", "calibrate", "restore", "verify": the names the store and zorcfg use.
QString taskKey(TaskName task);
std::optional<TaskName> taskFromKey(const QString &key);
// The task as the windows and the report name it, in the current language.
QString taskTitle(TaskName task);

// One device task of zor48x24 or zorcfg: what the meter held before and after it.
struct TaskRecord
{
    qint64 id = 0; // given by the store
    QDateTime timeUtc;
    int utcOffsetS = 0; // local time = UTC + this [s]
    QString program;    // "zor48x24", "zorcfg"
    TaskName task = TaskName::Read;
    QString portName;   // "COM1"
    QString device;     // the device behind it
    bool done = false;
    bool interrupted = false; // stopped by a signal to the program (not done)
    // The text the user saw when it failed, or the warnings of a task done with warnings
    // (a read of words no configured meter holds).
    QString failure;
    int rangeIndex = -1; // the program's input range (the meter does not hold it)
    std::optional<meter::Words> asFound; // the read pass, when it completed
    bool asFoundUnreadable = false;     // the history holds words as found it cannot read
    std::optional<meter::Words> asLeft;  // what the last write pass sent
    bool asLeftAcknowledged = false;    // the meter answered that pass completely
    std::optional<meter::Words> readBack; // the read-back after the write
    std::optional<qint64> offsetReading; // the calibration's display readings
    std::optional<qint64> gainReading;
    QString digPath; // the .dig file of the task, when there is one
    QString digText; // its lines as they were then
    QString note;    // what the program said about the words left (thresholds it limited)
    // Kept beside the history because it could not be written then (id 0): goes in at the next
    // open of the history that succeeds.
    bool pending = false;
    QString pendingReason; // why it could not be written

    QDateTime localTime() const { return timeUtc.toOffsetFromUtc(utcOffsetS); }
};

// A record as one line of the pending journal (JSON, no line end), and back; nullopt for a line
// that is no record.
QByteArray pendingLine(const TaskRecord &record);
std::optional<TaskRecord> recordFromPendingLine(const QByteArray &line);

// The words from meter::wordsText's "7 0 8300 …"; nullopt for anything else.
std::optional<meter::Words> wordsFromText(const QString &text);

// "2024-05-06 10:00:00 +02:00" local time with its offset.
QString timeText(const TaskRecord &record);
// "erledigt", "erledigt mit Warnungen: …", "unterbrochen: …" or "fehlgeschlagen: …" in the
// current language; a pending record says so after it.
QString resultText(const TaskRecord &record);

} // namespace zor::history
