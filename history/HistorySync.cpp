/*
 * Runs one exchange between a HistoryStore and a PlantServer and words its outcome. It pushes what
 * the store has not marked as held by the plant, then asks the server for its ids, subtracts the
 * ids held here and pulls in the rest. Any zor::Error stops the exchange and goes into the result.
 * The count of what is left is read afterwards in either case, and SyncResult::text turns sent,
 * received and left into one line.
 */
#include "history/HistorySync.h"

#include "history/HistoryStore.h"
#include "history/PlantServer.h"
#include "texts/Phrase.h"

namespace zor::history {

namespace {

// Each send is one server transaction, so an exchange cut off loses at most the batch in flight,
// which stays unmarked and goes again.
constexpr int kBatch = 50; // items in one transaction on the server

constexpr Phrase kDone{"Abgleich mit %1: %2 gesendet, %3 empfangen",
                       "sync with %1: %2 sent, %3 received"};
constexpr Phrase kAllThere{", alles ist auf dem Server", ", everything is on the server"};
constexpr Phrase kLeft{", %1 noch nicht auf dem Server", ", %1 not yet on the server"};
constexpr Phrase kStays{"%1; %2 Einträge bleiben hier und gehen beim nächsten Abgleich auf den "
                        "Server",
                        "%1; %2 entries stay here and go to the server at the next sync"};
constexpr Phrase kStaysAll{"%1; die Einträge bleiben hier und gehen beim nächsten Abgleich auf "
                           "den Server",
                           "%1; the entries stay here and go to the server at the next sync"};

template <typename Item>
QStringList idsOf(const QList<Item> &items, QString Item::*id)
{
    QStringList ids;
    for (const Item &item : items)
        ids << item.*id;
    return ids;
}

QStringList missing(const QStringList &there, const QSet<QString> &here)
{
    QStringList ids;
    for (const QString &id : there)
        if (!here.contains(id)) ids << id;
    return ids;
}

} // namespace

// notOnServer < 0 means the store could not be read, so the failure line gives no count. A failure
// with 3 left gives "<why>; 3 entries stay here…". Without a failure, 0 adds that everything is
// there, a positive count adds how many are not, and -1 adds nothing.
QString SyncResult::text(int language) const
{
    if (failure) {
        const QString why = failure->message(language);
        return notOnServer < 0 ? say(kStaysAll, language).arg(why)
                               : say(kStays, language).arg(why).arg(notOnServer);
    }
    QString line = say(kDone, language).arg(server).arg(sent).arg(received);
    if (notOnServer == 0) line += say(kAllThere, language);
    if (notOnServer > 0) line += say(kLeft, language).arg(notOnServer);
    return line;
}

std::optional<int> countNotOnServer(HistoryStore &store)
{
    try {
        return store.countNotOn(store.serverId());
    } catch (const Error &) {
        return std::nullopt;
    }
}

SyncResult synchronise(HistoryStore &store, const ServerAddress &address, SyncScope scope,
                       const std::function<void(int)> &afterBatch)
{
    SyncResult result;
    result.server = address.uri;
    try {
        PlantServer server(address);
        const QString plant = server.plantId();
        if (store.serverId() != plant) store.setServerId(plant);
        // Marks a batch only after send returned, that is after the server committed it. If send
        // throws, the ids stay unmarked and the next exchange resends them, and the server's ON
        // CONFLICT skips any it already has.
        const auto sent = [&](const QStringList &ids) {
            store.markOn(plant, ids);
            result.sent += int(ids.size());
            if (afterBatch) afterBatch(result.sent);
        };
        // Records before the versions of their texts: the server wants a version's record.
        for (QList<TaskRecord> r; !(r = store.recordsNotOn(plant, kBatch)).isEmpty();) {
            server.send(r, {}, {});
            sent(idsOf(r, &TaskRecord::uuid));
        }
        for (QList<TextVersion> v; !(v = store.textVersionsNotOn(plant, kBatch)).isEmpty();) {
            server.send({}, v, {});
            sent(idsOf(v, &TextVersion::id));
        }
        for (QList<CheckInterval> i; !(i = store.intervalsNotOn(plant, kBatch)).isEmpty();) {
            server.send({}, {}, i);
            sent(idsOf(i, &CheckInterval::id));
        }

        const QStringList records =
            scope == SyncScope::Plant ? server.allRecordIds() : server.recordIdsOf(store.instruments());
        const QStringList wanted = missing(records, store.recordIds());
        for (qsizetype i = 0; i < wanted.size(); i += kBatch)
            result.received += store.receive(plant, server.records(wanted.mid(i, kBatch)), {}, {});
        // Read again after the pull, so text versions of records received just now are asked for
        // too.
        const QSet<QString> here = store.recordIds();
        const QStringList texts =
            missing(server.textVersionIdsOf(QStringList(here.cbegin(), here.cend())),
                    store.textVersionIds());
        const QStringList intervals = missing(server.intervalIds(), store.intervalIds());
        result.received += store.receive(plant, {}, server.textVersions(texts),
                                         server.intervals(intervals));
    } catch (const Error &e) {
        // Work done before the throw is kept: sent batches stay marked and received slices stay
        // stored.
        result.failure = e;
    }
    result.notOnServer = countNotOnServer(store).value_or(-1);
    return result;
}

} // namespace zor::history
