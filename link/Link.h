#pragma once

#include "link/OpenFailure.h"
#include "link/Port.h"
#include "platform/Scheduler.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zor::link {

// The program's one serial port with its interface lines: DTR powers the meter, RTS switches
// the calibration signal through to its input.
class Link
{
public:
    Link(zor::Scheduler &scheduler, std::unique_ptr<Port> port);
    ~Link();

    Port &port() { return *m_port; }
    zor::Scheduler &scheduler() { return m_scheduler; }

    QString PortName; // only for messages; empty until a port is chosen
    int PortNumber = 1;                        // the port actually opened
    bool PowerOn = false;
    bool SignalOn = false;

    // Opens port PortNumber (afresh when reopen), then RTS := signal, DTR := power.
    // A failure stops the steps and adds two lines via reportLine unless reportSilenced(),
    // then a third with its cause (lastFailureLine). Never throws.
    void SetInterfaceLines(const QString &portName, bool power, bool signal, bool reopen);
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
    zor::Scheduler &m_scheduler;
    std::unique_ptr<Port> m_port;
    std::optional<OpenFailure> m_failure; // the port did not open
    QString m_failureText;                // another error of the steps
};

} // namespace zor::link
