#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zor {

// A one-shot timer. On expiry it is stopped before its handler runs, so each start gives exactly
// one expiry. start() on a running timer keeps the running deadline (it does not restart it).
class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0; // [ms]
};

// Source of every timer and of the time. Backed by QTimer in the programs, by VirtualClock in tests.
class Scheduler
{
public:
    virtual ~Scheduler() = default;
    virtual std::unique_ptr<OneShotTimer> createTimer(int intervalMs,
                                                      std::function<void()> handler) = 0;
    virtual std::int64_t nowMs() const = 0; // monotonic [ms]
};

} // namespace zor
