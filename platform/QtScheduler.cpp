/*
 * Implements Scheduler on Qt. Each createTimer call returns a QtOneShot that wraps its own
 * single-shot precise QTimer together with its handler. nowMs reads an elapsed-time clock started
 * in the constructor, so time counts from zero at that moment.
 */
#include "platform/QtScheduler.h"

#include <QTimer>

namespace zor {
namespace {

class QtOneShot : public OneShotTimer
{
public:
    QtOneShot(int intervalMs, std::function<void()> handler) : m_handler(std::move(handler))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        // The lambda captures this, but the QTimer is a member, so the connection goes when the
        // object does.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_handler)
                m_handler();
        });
    }
    void start() override
    {
        // A second start while the timer runs does nothing, so the running deadline is kept as
        // OneShotTimer requires.
        if (!m_timer.isActive())
            m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
    std::function<void()> m_handler;
};

} // namespace

QtScheduler::QtScheduler() { m_clock.start(); }

std::unique_ptr<OneShotTimer> QtScheduler::createTimer(int intervalMs,
                                                       std::function<void()> handler)
{
    return std::make_unique<QtOneShot>(intervalMs, std::move(handler));
}

std::int64_t QtScheduler::nowMs() const { return m_clock.elapsed(); }

} // namespace zor
