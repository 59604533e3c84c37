#pragma once

#include <QString>
#include <optional>

namespace zor::cli {

enum class OptionKey;

// What zorcfg history and fleet take beyond the list of records.
struct HistoryOptions
{
    std::optional<QString> server;     // history --server URL, or "none"
    std::optional<QString> initServer; // history --init-server URL
    bool sync = false;                 // history --sync
    bool all = false;                  // history --sync --all: the whole plant
    std::optional<int> dueDays;        // history, fleet --due [DAYS]
    std::optional<QString> interval;   // fleet --tag TAG --interval MONTHS (from 0)
};

void applyHistoryOption(HistoryOptions &o, OptionKey key, const QString &value);

} // namespace zor::cli
