/*
 * Runs history exchanges with the configured server on a worker thread that is made on first use,
 * and reports results back on the owner's thread. start() looks up the configured server; while an
 * exchange runs it only records a follow-up scope in m_again. run() posts the exchange to the
 * worker object, which opens its own HistoryStore and calls synchronise. It then posts the result
 * back, so m_running, m_last and finished() change on the owner's thread, and a queued scope
 * starts once. check() uses the same thread for a plant-id probe and answers through checked().
 */
#include "history/SyncWorker.h"

#include "history/HistoryStore.h"
#include "history/PlantServer.h"
#include "texts/TextTable.h"

#include <QThread>

namespace zor::history {

SyncWorker::SyncWorker(QString historyPath, QObject *parent)
    : QObject(parent), m_path(std::move(historyPath))
{
}

SyncWorker::~SyncWorker()
{
    // No exchange or check ever ran, so no thread exists to stop.
    if (!m_thread) return;
    // quit() ends the event loop after its current task, and wait() blocks until the thread has
    // ended, before m_thread is destroyed with this object.
    m_thread->quit();
    m_thread->wait();
}

QObject *SyncWorker::worker()
{
    // Made at the first exchange: without a server no thread waits.
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_worker = new QObject;
        m_worker->moveToThread(m_thread.get());
        // The worker object's deletion is tied to the thread's end, not to this object's
        // destructor.
        connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread->setObjectName(QStringLiteral("zor-history-sync"));
        m_thread->start();
    }
    return m_worker;
}

bool SyncWorker::start(SyncScope scope)
{
    std::optional<ServerAddress> server;
    try {
        // A configuration error still ends like an exchange: last() holds the failure and
        // finished() fires, yet false is returned, as when no server is set.
        server = configuredServer();
    } catch (const Error &e) {
        SyncResult result;
        result.failure = e;
        m_last = result;
        emit finished();
        return false;
    }
    // No server set: no result and no signal.
    if (!server) return false;
    // Example: Plant queued, then Instruments asked, keeps Plant; Instruments queued, then Plant
    // asked, becomes Plant.
    if (m_running) {
        // The wider scope wins.
        m_again = m_again == SyncScope::Plant ? SyncScope::Plant : scope;
        return true;
    }
    run(*server, scope);
    return true;
}

void SyncWorker::run(const ServerAddress &server, SyncScope scope)
{
    m_running = true;
    emit started();
    // Copied on the owner's thread, so the worker lambda never reads m_path itself.
    const QString path = m_path;
    QMetaObject::invokeMethod(
        worker(),
        [this, path, server, scope] {
            SyncResult result;
            {
                // The store is opened and closed on the worker thread inside this block, so it is
                // gone before the result is posted back.
                HistoryStore store(path);
                result = synchronise(store, server, scope);
            }
            QMetaObject::invokeMethod(
                this,
                [this, result] {
                    m_running = false;
                    m_last = result;
                    emit finished();
                    // std::exchange clears m_again before start() runs, so start() can queue
                    // again. start() also looks the server up anew, so a server removed meanwhile
                    // drops the follow-up.
                    if (const std::optional<SyncScope> again = std::exchange(m_again, {})) start(*again);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SyncWorker::check(const ServerAddress &server)
{
    QMetaObject::invokeMethod(
        worker(),
        [this, server] {
            std::optional<Error> failure;
            try {
                // Only whether plantId() throws matters; its value is discarded.
                PlantServer(server).plantId();
            } catch (const Error &e) {
                failure = e;
            }
            QMetaObject::invokeMethod(
                this,
                [this, uri = server.uri, failure] {
                    // An empty problem means the server answered; otherwise the failure's message
                    // in the current Language.
                    emit checked(uri, failure ? failure->message(Language) : QString());
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace zor::history
