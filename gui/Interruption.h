#pragma once

#include "tasks/TaskObserver.h"

#include <QString>
#include <functional>

struct ProgramWindows;
namespace zor::link {
class Link;
}

// The program told to stop by a signal (SIGINT, SIGTERM, SIGHUP; a log-out): a running device
// task stops at once and is recorded as interrupted, a meter a write may have reached gets its
// words as found back, the main window closes as at a close (initdig.txt is written), and the
// program exits with 128 + the signal's number. A second signal stops the give-back too.
class Interruption : private zor::tasks::TaskObserver
{
public:
    // exit: ends the program with this code.
    Interruption(ProgramWindows &windows, zor::link::Link &link,
                 std::function<void(int code)> exit);
    ~Interruption() override;

    // A signal the event loop took, and how many have come.
    void take(int signal, int count);

    // A line for standard error.
    std::function<void(const QString &)> onLine;

private:
    void taskEnded(bool ok, const QString &failure) override;
    void taskStopped(const QString &why) override;
    void taskInterrupted(const QString &why) override;
    void say(const QString &line);
    void givenBackOrNot(bool ok, const QString &why);
    void finish();

    ProgramWindows &m_windows;
    zor::link::Link &m_link;
    std::function<void(int)> m_exit;
    int m_signal = 0;
    bool m_givingBack = false;
    bool m_finished = false;
};
