// The virtual clock keeps the timer rules every sequence relies on.
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zor::VirtualClock;

// A 300 ms timer started at 0 must not fire at 299 ms, must fire exactly once when the clock
// reaches 300, and must stay silent through a further 1000 ms.
TEST(VirtualClock, FiresEachStartOnceAtItsDeadline)
{
    VirtualClock clock;
    std::vector<std::int64_t> fired;
    auto t = clock.createTimer(300, [&] { fired.push_back(clock.nowMs()); });
    t->start();
    clock.advance(299);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(t->isActive());
    // This step moves the clock from 299 to 300, the deadline, so the handler reads nowMs() as
    // 300.
    clock.advance(1);
    EXPECT_EQ(fired, std::vector<std::int64_t>{300});
    EXPECT_FALSE(t->isActive()); // stopped before its handler ran
    clock.advance(1000);
    EXPECT_EQ(fired.size(), 1u);
}

TEST(VirtualClock, StartingARunningTimerKeepsItsDeadline)
{
    VirtualClock clock;
    std::int64_t firedAt = -1;
    auto t = clock.createTimer(500, [&] { firedAt = clock.nowMs(); });
    t->start();
    clock.advance(400);
    // At 400 the timer is still running, so this start leaves the deadline at 500 rather than
    // moving it to 900.
    t->start();
    clock.advance(100);
    EXPECT_EQ(firedAt, 500);
    // A restart is stop + start.
    t->start();
    clock.advance(400);
    // Started again at 500 and advanced to 900, the timer is stopped and started, so the new
    // deadline is 900 + 500 = 1400; it has not fired at 1399 and fires at 1400.
    t->stop();
    t->start();
    clock.advance(499);
    EXPECT_EQ(firedAt, 500);
    clock.advance(1);
    EXPECT_EQ(firedAt, 1400);
}

// Timers with one deadline fire in the order they were created, whatever order they were started
// in, and a timer started inside a handler fires in the same advance if its deadline falls within
// it.
TEST(VirtualClock, EqualDeadlinesFireInCreationOrderAndChainsRunWithinOneAdvance)
{
    VirtualClock clock;
    std::string order;
    std::unique_ptr<zor::OneShotTimer> second;
    auto first = clock.createTimer(100, [&] { order += 'a'; });
    second = clock.createTimer(100, [&] { order += 'b'; });
    auto chained = clock.createTimer(30, [&] { order += 'c'; });
    auto starter = clock.createTimer(50, [&] {
        order += 's';
        chained->start(); // due at 80, within the same advance
    });
    second->start(); // started first, created second
    first->start();
    starter->start();
    clock.advance(100);
    // starter fires at 50 ('s') and arms chained for 80 ('c'); at 100, first and second are both
    // due, and first was created earlier ('a' before 'b').
    EXPECT_EQ(order, "scab");
    EXPECT_EQ(clock.nowMs(), 100);
}

TEST(VirtualClock, TimersMayBeDestroyedAnywhere)
{
    VirtualClock clock;
    int fired = 0;
    std::unique_ptr<zor::OneShotTimer> self;
    self = clock.createTimer(10, [&] {
        ++fired;
        self.reset(); // a handler destroying its own timer
    });
    auto other = clock.createTimer(10, [&] { ++fired; });
    self->start();
    other->start();
    // Resetting a timer that has been started removes it from the clock, so only self's handler
    // runs.
    other.reset(); // destroyed while running: never fires
    // With no timers left active, runUntilIdle reports true.
    EXPECT_TRUE(clock.runUntilIdle());
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.activeTimers(), 0);

    // A timer that outlives its clock is harmless.
    std::unique_ptr<zor::OneShotTimer> orphan;
    {
        VirtualClock shortLived;
        orphan = shortLived.createTimer(5, [] {});
        orphan->start();
    }
    // Once its clock is gone, starting the timer does not make it active.
    orphan->start();
    orphan->stop();
    EXPECT_FALSE(orphan->isActive());
}

TEST(VirtualClock, RunUntilIdleStopsAtItsLimit)
{
    VirtualClock clock;
    std::unique_ptr<zor::OneShotTimer> t;
    int n = 0;
    t = clock.createTimer(100, [&] {
        ++n;
        t->start(); // re-arms itself forever
    });
    t->start();
    // With a limit of 1000 the self-rearming 100 ms timer fires ten times, at 100 through 1000,
    // and the call reports false because a timer is still pending.
    EXPECT_FALSE(clock.runUntilIdle(1000));
    EXPECT_EQ(n, 10);
}
