#pragma once

#include "meter/DeviceBlock.h"
#include "tasks/TaskFailure.h"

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

// The instrument and the job a task was done for, as a technician types them in. Technician
// and company are kept per user (userJob); the others belong to one record.
struct JobInfo
{
    QString tag;          // the instrument's tag at the plant: "LT-301"
    QString serialNumber; // the meter's serial number from its label (the words carry none)
    QString customer;
    QString location;
    QString technician;
    QString company;
    QString reference;    // the reference standard a calibration was made with
    QString referenceDue; // its calibration due date, as typed

    bool isEmpty() const { return *this == JobInfo{}; }
    bool operator==(const JobInfo &) const = default;
};

// The job's texts in one fixed order: the store's columns, the pending journal, the options.
inline constexpr QString JobInfo::*kJobTexts[] = {
    &JobInfo::tag,        &JobInfo::serialNumber, &JobInfo::customer,  &JobInfo::location,
    &JobInfo::technician, &JobInfo::company,      &JobInfo::reference, &JobInfo::referenceDue};

// The technician and company this user gave last (the rest empty).
JobInfo userJob();
// Keeps the job's technician and company for this user. Throws zor::Error when the settings
// cannot be written.
void rememberUser(const JobInfo &job);

// A completed or corrected text of a record's instrument and job: the record itself is never
// altered. Revision 1 is the record's own text; every version after it counts on from the
// newest it was made over. Two laptops may each add the same revision: the newer counts.
struct TextVersion
{
    QString id;       // its global id (a UUID)
    QString recordId; // the record's global id
    int revision = 1;
    QDateTime timeUtc;
    int utcOffsetS = 0;
    QString user; // who typed it, on which computer
    QString host;
    JobInfo job;

    QDateTime localTime() const { return timeUtc.toOffsetFromUtc(utcOffsetS); }
};

// One device task of zor48x24 or zorcfg: what the meter held before and after it.
struct TaskRecord
{
    qint64 id = 0; // given by this computer's store: a local number, not a report number
    // The record's global id (a UUID), given when its task starts; a record of an earlier
    // version got one when its history was brought up to date.
    QString uuid;
    // Where it was made: the computer and user, and the history that numbered it (a code of
    // its own) with its sequence there: together the report number, unique across laptops.
    QString originHost;
    QString originUser;
    QString originCode;
    qint64 sequence = 0;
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
    // What the configuration the task was checked against asks the meter to hold: the words a
    // write of it sends (the file's, or the window's). None when the task has no file.
    std::optional<meter::Words> expected;
    // The instrument and job: the newest text version's, else the record's own.
    JobInfo job;
    // The version job comes from; none while it is the record's own (revision 1).
    std::optional<TextVersion> text;
    // The plant's server holds it (only known while a server is set).
    bool onServer = false;
    // Why the task did not succeed, as a code with its values (none in records kept before
    // there were codes): said in the reader's language, failure stays as the user saw it.
    std::optional<tasks::TaskFailure> failureCode;

    QDateTime localTime() const { return timeUtc.toOffsetFromUtc(utcOffsetS); }
    int revision() const { return text ? text->revision : 1; }
    // "K7Q2MX-12"; empty while it waits beside the history.
    QString reportNumber() const;
};

// A record as one line of the pending journal (JSON, no line end), and back; nullopt for a line
// that is no record.
QByteArray pendingLine(const TaskRecord &record);
std::optional<TaskRecord> recordFromPendingLine(const QByteArray &line);

// The words from meter::wordsText's "7 0 8300 …"; nullopt for anything else.
std::optional<meter::Words> wordsFromText(const QString &text);

// "2024-05-06 10:00:00 +02:00": local time with its offset from UTC.
QString timeText(const QDateTime &timeUtc, int utcOffsetS);
QString timeText(const TaskRecord &record);
// "erledigt", "erledigt mit Warnungen: …", "unterbrochen: …" or "fehlgeschlagen: …" in the
// current language; a pending record says so after it.
QString resultText(const TaskRecord &record);

} // namespace zor::history
