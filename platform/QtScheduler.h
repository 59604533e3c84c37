#pragma once

#include "platform/Scheduler.h"

#include <QElapsedTimer>

namespace zor {

// Real time: precise QTimers (coarse ones fire up to 5 % early).
class QtScheduler : public Scheduler
{
public:
    QtScheduler();
    std::unique_ptr<OneShotTimer> createTimer(int intervalMs,
                                              std::function<void()> handler) override;
    std::int64_t nowMs() const override;

private:
    QElapsedTimer m_clock;
};

} // namespace zor
