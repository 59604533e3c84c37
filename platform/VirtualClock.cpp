/*
 * Implements a simulated scheduler for tests. Each timer's state is a heap Entry that both its
 * VirtualTimer handle and the clock's list point to, and whichever of the two goes last deletes
 * it. fireNext picks the earliest due active entry, sets the clock to its deadline and runs its
 * handler; advance and runUntilIdle call it in a loop.
 */
#include "platform/VirtualClock.h"

#include <algorithm>
#include <limits>

namespace zor {

struct VirtualClock::Entry
{
    VirtualClock *clock;
    // Creation order, used to break ties between equal deadlines.
    std::uint64_t id;
    int interval;
    std::function<void()> handler;
    bool active = false;
    std::int64_t deadline = 0;
    bool timerAlive = true; // false once the timer object is destroyed
};

namespace {

class VirtualTimer : public OneShotTimer
{
public:
    explicit VirtualTimer(VirtualClock::Entry *e) : m_e(e) {}
    ~VirtualTimer() override;
    void start() override;
    void stop() override { m_e->active = false; }
    bool isActive() const override { return m_e->active; }
    int interval() const override { return m_e->interval; }
    VirtualClock::Entry *m_e;
};

} // namespace

VirtualClock::VirtualClock() = default;

VirtualClock::~VirtualClock()
{
    // Timers that outlive the clock must not reach back into it.
    for (Entry *e : m_entries) {
        if (e->timerAlive)
            e->clock = nullptr;
        else
            delete e;
    }
}

std::unique_ptr<OneShotTimer> VirtualClock::createTimer(int intervalMs,
                                                        std::function<void()> handler)
{
    auto *e = new Entry{this, m_nextId++, intervalMs, std::move(handler)};
    m_entries.push_back(e);
    return std::make_unique<VirtualTimer>(e);
}

void VirtualTimer::start()
{
    // An entry whose clock is gone never starts; an active one keeps its deadline.
    if (m_e->active || !m_e->clock)
        return;
    m_e->active = true;
    // Example: started at now 100 with interval 50, it is due at 150.
    m_e->deadline = m_e->clock->nowMs() + m_e->interval;
}

VirtualTimer::~VirtualTimer()
{
    if (m_e->clock) {
        // The clock frees the entry on its next pass.
        m_e->timerAlive = false;
        m_e->active = false;
        m_e->handler = nullptr;
    } else {
        delete m_e;
    }
}

bool VirtualClock::fireNext(std::int64_t until)
{
    // Free entries whose timer objects are gone.
    auto dead = std::stable_partition(m_entries.begin(), m_entries.end(),
                                      [](Entry *e) { return e->timerAlive; });
    // stable_partition keeps the living entries in creation order ahead of the dead ones, which
    // are deleted here.
    for (auto it = dead; it != m_entries.end(); ++it)
        delete *it;
    m_entries.erase(dead, m_entries.end());

    Entry *next = nullptr;
    for (Entry *e : m_entries) {
        if (!e->active || e->deadline > until)
            continue;
        // The earliest deadline wins; for equal deadlines the lower id, the older timer, wins.
        if (!next || e->deadline < next->deadline ||
            (e->deadline == next->deadline && e->id < next->id))
            next = e;
    }
    if (!next)
        return false;
    m_now = std::max(m_now, next->deadline);
    // Cleared before the handler runs, so that the handler can start the timer again for a new
    // deadline.
    next->active = false;
    auto handler = next->handler; // the handler may destroy its own timer
    if (handler)
        handler();
    if (m_afterFire)
        m_afterFire();
    return true;
}

void VirtualClock::advance(std::int64_t ms)
{
    // Example: at now 0, advance(100) fires a 30 ms timer at 30 and, if its handler restarts it
    // each time, again at 60 and 90, then stands at 100.
    const std::int64_t target = m_now + ms;
    while (fireNext(target)) {
    }
    m_now = std::max(m_now, target);
}

bool VirtualClock::runUntilIdle(std::int64_t limitMs)
{
    const std::int64_t limit = m_now + limitMs;
    while (fireNext(limit)) {
    }
    // Any timer still active, with its deadline beyond the limit, makes this false.
    return activeTimers() == 0;
}

int VirtualClock::activeTimers() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const Entry *e) { return e->timerAlive && e->active; }));
}

} // namespace zor
