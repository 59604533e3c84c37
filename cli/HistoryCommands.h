#pragma once

#include "history/TaskRecord.h"

#include <QJsonObject>
#include <optional>

namespace zor::history {
class HistoryStore;
struct SyncResult;
} // namespace zor::history

namespace zor::cli {

struct Context;
struct Options;
class Printer;

// zorcfg history [-n N]: the newest records, newest first; --server, --init-server, --sync
// [--all] and --due [DAYS] instead.
int listHistory(Context &c);
// zorcfg report [ID] -o FILE.pdf: the service report of a record (without an ID the newest
// write, calibration or restore), or of a series of them (--series FROM..TO). The job options
// add a text version to each record first.
int writeReport(const Options &o, Printer &p, history::HistoryStore &store);
// The record o.record names (a number, a report number, a global id, or "last" or none for the
// newest of newestOf, of any task when empty); nullopt when there is none or the history
// cannot be read, after saying so.
std::optional<history::TaskRecord> findRecord(const Options &o, Printer &p,
                                              history::HistoryStore &store,
                                              const QList<history::TaskName> &newestOf = {});
// A record as JSON with English keys.
QJsonObject recordJson(const history::TaskRecord &r);
QJsonObject jobJson(const history::JobInfo &job);
// After a command's tasks were recorded: the exchange with the server, when one is set. The
// command's result stays as it is: what failed is one message, and the records stay here.
void syncAfterTasks(Context &c);
// A sync's result as JSON ("sync").
QJsonObject syncJson(const history::SyncResult &result);

} // namespace zor::cli
