#pragma once

#include "history/TaskRecord.h"

#include <QJsonObject>
#include <optional>

namespace zor::history {
class HistoryStore;
}

namespace zor::cli {

struct Options;
class Printer;

// zorcfg history [-n N]: the newest records, newest first.
int listHistory(const Options &o, Printer &p, history::HistoryStore &store);
// zorcfg report [ID] -o FILE.pdf: the service report of a record (without an ID the newest
// write, calibration or restore), or of a series of them (--series FROM..TO).
int writeReport(const Options &o, Printer &p, history::HistoryStore &store);
// The record o.record names (a number, or "last" or none for the newest of newestOf, of any
// task when empty); nullopt when there is none or the history cannot be read, after saying so.
std::optional<history::TaskRecord> findRecord(const Options &o, Printer &p,
                                              history::HistoryStore &store,
                                              const QList<history::TaskName> &newestOf = {});
// A record as JSON with English keys.
QJsonObject recordJson(const history::TaskRecord &r);
QJsonObject jobJson(const history::JobInfo &job);

} // namespace zor::cli
