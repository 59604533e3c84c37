#pragma once

#include "history/HistorySync.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QThread;

namespace zor::history {

// Exchanges the history with the plant's server on a thread of its own, so that no window
// waits for the server: one exchange at a time; what is asked while one runs comes once after
// it. The results come back on the thread that made the worker.
class SyncWorker : public QObject
{
    Q_OBJECT

public:
    // historyPath: the history's database, opened on the worker's thread for each exchange.
    explicit SyncWorker(QString historyPath, QObject *parent = nullptr);
    // Waits for an exchange under way (its timeouts bound the wait).
    ~SyncWorker() override;

    // An exchange with the server this user has set; nothing when none is set (false).
    bool start(SyncScope scope = SyncScope::Instruments);
    // Asks server for the plant's id alone: checked() says how it went.
    void check(const ServerAddress &server);
    bool running() const { return m_running; }
    // The last exchange's result.
    const std::optional<SyncResult> &last() const { return m_last; }

signals:
    void started();
    // last() holds the result.
    void finished();
    // problem: empty when the server answered as a plant's history.
    void checked(const QString &uri, const QString &problem);

private:
    void run(const ServerAddress &server, SyncScope scope);
    QObject *worker();

    QString m_path;
    std::unique_ptr<QThread> m_thread;
    QObject *m_worker = nullptr; // lives on m_thread
    bool m_running = false;
    std::optional<SyncScope> m_again; // asked while running
    std::optional<SyncResult> m_last;
};

} // namespace zor::history
