#pragma once

#include "link/LinkDispatch.h"
#include "link/OpenFailure.h"
#include "link/Port.h"
#include "platform/Scheduler.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zor::link {

// The program's one serial port with its interface lines: DTR powers the meter, RTS switches
// the calibration signal through to its input. The port and the transfer cycle work where
// dispatch says (a thread of their own in the desktop program); the fields below and the
// report hooks belong to the windows' thread.
class Link
{
public:
    // scheduler: the one of the port's thread, for the transfer cycle's timers.
    Link(zor::Scheduler &scheduler, std::unique_ptr<Port> port,
         LinkDispatch &dispatch = directDispatch());
    ~Link();

    Port &port() { return *m_port; }
    zor::Scheduler &scheduler() { return m_scheduler; }
    LinkDispatch &dispatch() { return m_dispatch; }

    QString PortName; // only for messages; empty until a port is chosen
    int PortNumber = 1;                        // the port actually opened
    bool PowerOn = false;
    bool SignalOn = false;

    // Opens port PortNumber (afresh when reopen), then RTS := signal, DTR := power.
    // A failure stops the steps and adds two lines via reportLine unless reportSilenced(),
    // then a third with its cause (lastFailureLine). Never throws. From the link's own thread
    // the lines follow as news.
    void SetInterfaceLines(const QString &portName, bool power, bool signal, bool reopen);
    // The same for port number on the link's thread, which never reads the fields above.
    void SetInterfaceLines(int number, const QString &portName, bool power, bool signal,
                           bool reopen);
    // Why the last SetInterfaceLines failed and what to do, in Language, after portName;
    // empty when it succeeded.
    QString lastFailureLine(const QString &portName) const;

    // Close, select n, open, close. Throws zor::Error when port n cannot be opened.
    void probePort(int n);

    // Appends a line to the main window's message memo.
    std::function<void(const QString &)> reportLine;
    // True while the task dialog is the active window.
    std::function<bool()> reportSilenced;

private:
    struct Failure
    {
        std::optional<OpenFailure> open; // the port did not open
        QString text;                    // another error of the steps
    };
    static QString failureLine(const Failure &failure, const QString &portName);

    zor::Scheduler &m_scheduler;
    std::unique_ptr<Port> m_port;
    LinkDispatch &m_dispatch;
    mutable QMutex m_failureLock; // set on either thread
    std::optional<Failure> m_failure;
    // Shared with the news of a failure that may come after the link is gone.
    std::shared_ptr<Link *> m_self;
};

} // namespace zor::link
