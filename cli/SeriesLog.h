#pragma once

// The log of zorcfg series --log: a header line, then one CSV line per meter. Its columns are
// one table, so that a column more is a row there.
#include "meter/DeviceBlock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace zor::cli {

// What the log keeps of one meter.
struct SeriesLogEntry
{
    QDateTime time;
    QString file;   // the .dig file as given
    QString result; // "ok", "failed", "inputEnded", "stalled", "interrupted"
    QString verify; // "equal", "differs", "" without a read-back
    std::optional<meter::Words> written;
};

// "time", "utcOffset", "file", "result", "verify", "word0" … "word15"
QStringList seriesLogColumns();
QString seriesLogHeader();
// The time as local date and time without offset, "2024-05-06 08:00:00", which spreadsheets
// read as a date and time; its offset from UTC in a column of its own, "+02:00".
QString seriesLogLine(const SeriesLogEntry &entry);

} // namespace zor::cli
