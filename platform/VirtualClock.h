#pragma once

#include "platform/Scheduler.h"

#include <vector>

namespace zor {

// Test time: nothing fires until advance() or runUntilIdle(). Due timers fire in
// (deadline, creation order) order; the clock stands at each deadline while its handler runs.
class VirtualClock : public Scheduler
{
public:
    VirtualClock();
    ~VirtualClock() override;
    // It owns its timers' entries.
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;

    std::unique_ptr<OneShotTimer> createTimer(int intervalMs,
                                              std::function<void()> handler) override;
    std::int64_t nowMs() const override { return m_now; }

    // Fires every timer due within the next ms milliseconds, then stands at now + ms.
    void advance(std::int64_t ms);
    // Fires timers until none is running or the limit [ms] of virtual time has passed.
    // Returns false when the limit was reached with timers still running.
    bool runUntilIdle(std::int64_t limitMs = 3600 * 1000);
    // Called after every fired handler (tests let Qt deliver its own events there).
    void setAfterEachFire(std::function<void()> hook) { m_afterFire = std::move(hook); }
    int activeTimers() const;

    struct Entry; // internal; public for the timer objects

private:
    bool fireNext(std::int64_t until);

    std::int64_t m_now = 0;
    std::uint64_t m_nextId = 0;
    std::vector<Entry *> m_entries;
    std::function<void()> m_afterFire;
};

} // namespace zor
