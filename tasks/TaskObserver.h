#pragma once

#include "meter/DeviceBlock.h"

#include <QString>

namespace zor::tasks {

enum class TaskKindValue : quint8;

// The two readings of a calibration.
enum class CalibrationStep : quint8 { Offset, Gain };

// What a device task did, pass by pass, for whoever keeps a record of it. Called from the
// sequence's steps; an observer never throws.
class TaskObserver
{
public:
    virtual ~TaskObserver() = default;
    // weiterbutton: the task starts with its read pass.
    virtual void taskStarted(TaskKindValue kind) {}
    // The task's read pass was evaluated; words are what its reply held (the meter's words
    // when ok).
    virtual void readPassEvaluated(bool ok, const meter::Words &words) {}
    // A write pass starts sending these words.
    virtual void writePassStarted(const meter::Words &words) {}
    // ok: the meter acknowledged the whole write frame.
    virtual void writePassEvaluated(bool ok) {}
    // The read-back after the last write pass was evaluated; words as read.
    virtual void readBackEvaluated(bool ok, const meter::Words &words) {}
    // A calibration reading was confirmed.
    virtual void readingConfirmed(CalibrationStep step, qint64 reading) {}
    // The task ended; failure is the line that told the user why it did not succeed.
    virtual void taskEnded(bool ok, const QString &failure) {}
};

} // namespace zor::tasks
