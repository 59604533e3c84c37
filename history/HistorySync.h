#pragma once

#include "history/ServerAddress.h"
#include "platform/Error.h"

#include <QString>
#include <functional>
#include <optional>

namespace zor::history {

class HistoryStore;

enum class SyncScope {
    Instruments, // the records of this history's instruments (by tag and serial number)
    Plant,       // every record of the plant
};

// What one exchange with the server did.
struct SyncResult
{
    QString server;       // its address
    int sent = 0;         // records, text versions and intervals the server took
    int received = 0;     // new ones taken in here
    int notOnServer = -1; // left here (-1: unknown, the history could not be read)
    std::optional<Error> failure;

    // One line in a language: what was sent and received and what is left, or what failed
    // and that the records stay here.
    QString text(int language) const;
};

// One exchange of this history with the plant's server: what is not yet there goes there
// (records first, then text versions and intervals), then what the server has of this
// history's instruments (or of the plant) and every text version and interval of what is here
// comes back. Every item is known by its global id: the server and the history each take it
// once, so an exchange cut anywhere (server stopped, connection dropped, program ended) is
// carried on by the next. Never throws: a failure is in the result, the history keeps
// everything. afterBatch: after each batch the server took, with the number sent so far.
SyncResult synchronise(HistoryStore &store, const ServerAddress &server,
                       SyncScope scope = SyncScope::Instruments,
                       const std::function<void(int sent)> &afterBatch = {});

// How many items of the history are not on the server it last exchanged with (all, when it
// never did); nullopt when the history cannot be read.
std::optional<int> countNotOnServer(HistoryStore &store);

} // namespace zor::history
