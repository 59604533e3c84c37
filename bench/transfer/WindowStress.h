#pragma once

// Keeps windows busy while a benchmark runs: resizes them in turn and repaints each at once,
// as a user dragging a window edge and a slow picture would.
#include <QElapsedTimer>
#include <QSize>
#include <QTimer>

#include <vector>

class QWidget;

namespace zor::bench {

class WindowStress
{
public:
    // Every intervalMs [ms] (0: whenever the event loop is idle) the next of windows.
    WindowStress(std::vector<QWidget *> windows, int intervalMs);
    void start();
    // Stops and gives every window its size from before start().
    void stop();

    int ticks() const { return m_ticks; }
    double busyMs() const { return m_busyNs / 1e6; } // spent resizing and repainting
    double longestMs() const { return m_longestNs / 1e6; }
    double activeMs() const { return m_active.isValid() ? m_active.nsecsElapsed() / 1e6 : 0; }

private:
    void tick();

    std::vector<QWidget *> m_windows;
    std::vector<QSize> m_sizes; // before start()
    QTimer m_timer;
    QElapsedTimer m_active;
    int m_ticks = 0;
    qint64 m_busyNs = 0;
    qint64 m_longestNs = 0;
};

} // namespace zor::bench
