#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zor {

// Notes SIGINT, SIGTERM and SIGHUP while it lives. The handler only writes the signal's number
// into a pipe; the event loop reads it and tells onSignal, so that the program stops its work
// at a point of its own choosing. The former dispositions come back when it goes. One at a
// time.
class SignalWatch : public QObject
{
    Q_OBJECT

public:
    SignalWatch();
    ~SignalWatch() override;

    // Each signal as the event loop takes it: its number, and how many have come so far.
    std::function<void(int signal, int count)> onSignal;
    // The first signal taken, 0 for none; how many have been taken.
    int first() const { return m_first; }
    int count() const { return m_count; }

    // 128 + the signal's number, as a shell reports a program ended by it.
    static int exitCode(int signal) { return 128 + signal; }
    // "SIGINT", "SIGTERM", "SIGHUP".
    static QString name(int signal);

private:
    void takeSignals();

    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_first = 0;
    int m_count = 0;
};

} // namespace zor
