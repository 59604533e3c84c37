/*
 * Gives the link its own QThread. Work is queued to m_context, which lives there, and news is
 * queued back to m_ui on the creating thread. call() blocks until its work is done, runs the news
 * that work raised, then rethrows the work's exception. post() queues work without waiting, and
 * makePort builds a backend there and wraps it.
 */
#include "link/LinkThread.h"

#include "link/ThreadedPort.h"

#include <QMetaObject>
#include <exception>

namespace zor::link {

LinkDispatch &directDispatch()
{
    // One function-local instance, shared by every caller.
    static LinkDispatch direct;
    return direct;
}

LinkThread::LinkThread() : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("zor-link"));
    // Moved before start(), so queued work runs on the new thread.
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

LinkThread::~LinkThread()
{
    m_thread.quit();
    m_thread.wait();
}

void LinkThread::call(const std::function<void()> &work)
{
    // Past its end the thread's objects process nothing: they may be used from here.
    if (onLinkThread() || !m_thread.isRunning()) {
        work();
        return;
    }
    std::vector<std::function<void()>> news;
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, &work, &news, &error] {
            // Set only while this work runs, so toUi() collects its news instead of queueing it.
            m_callNews = &news;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            m_callNews = nullptr;
        },
        Qt::BlockingQueuedConnection);
    // News runs before the rethrow, so a failing call's news still shows.
    for (const auto &n : news)
        n();
    if (error) std::rethrow_exception(error);
}

void LinkThread::post(std::function<void()> work)
{
    if (!m_thread.isRunning()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

void LinkThread::toUi(std::function<void()> news)
{
    if (!onLinkThread()) {
        news();
        return;
    }
    if (m_callNews) {
        m_callNews->push_back(std::move(news));
        return;
    }
    QMetaObject::invokeMethod(&m_ui, std::move(news), Qt::QueuedConnection);
}

std::unique_ptr<Port>
LinkThread::makePort(const std::function<std::unique_ptr<Port>(zor::Scheduler &)> &make)
{
    std::unique_ptr<Port> backend;
    // Created inside call() so the backend's QObjects belong to the link's thread.
    call([&] { backend = make(m_scheduler); });
    return std::make_unique<ThreadedPort>(*this, m_scheduler, std::move(backend));
}

} // namespace zor::link
