/*
 * A precise timer calls tick, which resizes and at once repaints one window per call, in turn. The
 * first pass over the windows grows each by kStep, and the next pass shrinks each back. start
 * saves the sizes and clears the counts; stop restores the sizes.
 */
#include "WindowStress.h"

#include <QWidget>

namespace zor::bench {

namespace {

// How far a window grows and shrinks back [px], every other turn.
const QSize kStep(80, 60);

} // namespace

WindowStress::WindowStress(std::vector<QWidget *> windows, int intervalMs)
    : m_windows(std::move(windows))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

void WindowStress::start()
{
    m_sizes.clear();
    for (const QWidget *window : m_windows)
        m_sizes.push_back(window->size());
    m_ticks = 0;
    m_busyNs = 0;
    m_longestNs = 0;
    m_active.start();
    m_timer.start();
}

void WindowStress::stop()
{
    m_timer.stop();
    for (std::size_t i = 0; i < m_sizes.size(); ++i)
        m_windows[i]->resize(m_sizes[i]);
}

void WindowStress::tick()
{
    QElapsedTimer clock;
    clock.start();
    const std::size_t i = std::size_t(m_ticks) % m_windows.size();
    // Example with two windows: ticks 0 and 1 grow them, ticks 2 and 3 shrink them.
    const bool grow = (m_ticks / m_windows.size()) % 2 == 0;
    m_windows[i]->resize(grow ? m_sizes[i] + kStep : m_sizes[i]);
    m_windows[i]->repaint();
    ++m_ticks;
    const qint64 ns = clock.nsecsElapsed();
    m_busyNs += ns;
    m_longestNs = std::max(m_longestNs, ns);
}

} // namespace zor::bench
