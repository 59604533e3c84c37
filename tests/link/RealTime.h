#pragma once

// Tests through real pseudo-terminals: the event loop runs in real time until a condition holds.
#include "platform/Scheduler.h"

#include <QEventLoop>
#include <functional>
#include <memory>

namespace zor::link::test {

// Runs the event loop until done() holds, looking every 10 ms; false when the safety limit
// [ms] passed first.
inline bool runEventsUntil(zor::Scheduler &scheduler, const std::function<bool()> &done,
                           int limitMs)
{
    QEventLoop loop;
    bool timedOut = false;
    auto limit = scheduler.createTimer(limitMs, [&] {
        timedOut = true;
        loop.quit();
    });
    std::unique_ptr<zor::OneShotTimer> poll;
    poll = scheduler.createTimer(10, [&] {
        if (done())
            loop.quit();
        else
            poll->start();
    });
    limit->start();
    poll->start();
    if (!done()) loop.exec();
    return !timedOut;
}

} // namespace zor::link::test
