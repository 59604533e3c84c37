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
// zorcfg report ID -o FILE.pdf: the service report of a record.
int writeReport(const Options &o, Printer &p, history::HistoryStore &store);
// The record o.record names (a number, or "last" for the newest); nullopt when there is none
// or the history cannot be read, after saying so.
std::optional<history::TaskRecord> findRecord(const Options &o, Printer &p,
                                              history::HistoryStore &store);
// A record as JSON with English keys.
QJsonObject recordJson(const history::TaskRecord &r);

} // namespace zor::cli
