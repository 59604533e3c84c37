#pragma once

#include "link/LinkDispatch.h"
#include "platform/QtScheduler.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

namespace zor {
class Scheduler;
}

namespace zor::link {

class Port;

// The link's own thread: the serial port, its notifications and the transfer cycle's timers
// run there, so that a byte's pacing never waits for the windows' painting, resizing or a slow
// display. The windows' thread (the one that creates it) calls in and waits; the link never
// waits for the windows: its news are queued to them.
class LinkThread : public LinkDispatch
{
public:
    LinkThread();
    // Ends the thread. What lives there must have been destroyed before, through call().
    ~LinkThread() override;
    LinkThread(const LinkThread &) = delete;
    LinkThread &operator=(const LinkThread &) = delete;

    void call(const std::function<void()> &work) override;
    void post(std::function<void()> work) override;
    void toUi(std::function<void()> news) override;

    // Timers on the link's thread: create, start, stop and destroy them only there.
    zor::Scheduler &scheduler() { return m_scheduler; }
    // Makes a backend on the link's thread (its QObjects belong there) and returns it wrapped
    // for the windows: every operation runs on the link's thread, the backend is destroyed there.
    std::unique_ptr<Port>
    makePort(const std::function<std::unique_ptr<Port>(zor::Scheduler &)> &make);

    bool onLinkThread() const { return QThread::currentThread() == &m_thread; }

private:
    QThread m_thread;
    QObject m_ui;                       // the windows' thread: news are queued to it
    std::unique_ptr<QObject> m_context; // lives on the link's thread: work is queued to it
    zor::QtScheduler m_scheduler;
    // The news of the window's call() that runs now; the link's thread only.
    std::vector<std::function<void()>> *m_callNews = nullptr;
};

} // namespace zor::link
