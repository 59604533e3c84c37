#pragma once

// What every part of zorcfg shares: its exit codes, the port a command talks through, and the
// world it runs in.
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QString>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

namespace zor::link {
class Port;
class PortCatalogue;
} // namespace zor::link

namespace zor::cli {

// The exit codes scripts rely on.
enum ExitCode : int {
    ExitDone = 0,
    ExitMismatch = 1,    // verify: the meter differs from the file
    ExitUsage = 2,       // bad arguments, or the readings ran out
    ExitDeviceFault = 3, // port, interface or meter did not answer or answered wrongly
    ExitFileFault = 4,   // a file could not be read, understood or written
};

// The port a device command talks through.
struct PortChoice
{
    int number = 1;     // COMn
    QString devicePath; // --device: opened as COMn's device instead
};

// Signals to stop (SIGINT, SIGTERM, SIGHUP) noted while they are watched.
struct Interruption
{
    int signal = 0; // the first one's number; 0 for none
    int count = 0;  // how many have come
};

// What the commands need from the world: time, the serial port, standard input and the clock.
// The program passes real time and QSerialPort; tests pass a virtual clock and virtual meter.
class Environment
{
public:
    virtual ~Environment() = default;
    virtual zor::Scheduler &scheduler() = 0;
    virtual std::unique_ptr<link::Port> makePort(const PortChoice &choice) = 0;
    // Lets time pass, firing timers, until done() holds. False when nothing is left that could
    // make it hold.
    virtual bool runUntil(const std::function<bool()> &done) = 0;
    // The next line of in, timers running meanwhile; nullopt when the input has ended.
    virtual std::optional<QString> readLine(QTextStream &in) = 0;
    // Standard output (1) or standard error (2) is a terminal: progress is one line rewritten
    // in place there, and control characters of file contents are made visible.
    virtual bool isTerminal(int stream) const = 0;
    // An environment variable ("LANG"); empty when it is not set.
    virtual QString variable(const char *name) const = 0;
    virtual QDateTime now() const = 0;
    // The machine's serial ports (zorcfg ports).
    virtual const link::PortCatalogue &portCatalogue() const;
    // While on, signals to stop are noted (interruption()) instead of ending the program at
    // once; runUntil() and readLine() return when one comes.
    virtual void watchSignals(bool on) { Q_UNUSED(on); }
    virtual Interruption interruption() const { return {}; }
};

} // namespace zor::cli
