#pragma once

#include "cli/Environment.h"
#include "platform/QtScheduler.h"

#include <QObject>
#include <memory>

namespace zor {
class SignalWatch;
}

namespace zor::cli {

// The program's world: real time in the Qt event loop, QSerialPort, the process's standard
// input. Needs a QCoreApplication.
class QtEnvironment : public Environment
{
public:
    QtEnvironment();
    ~QtEnvironment() override;

    // Standard input; readLine() on it lets the event loop run while a line is awaited.
    QTextStream &input();

    zor::Scheduler &scheduler() override { return m_scheduler; }
    std::unique_ptr<link::Port> makePort(const PortChoice &choice) override;
    bool runUntil(const std::function<bool()> &done) override;
    std::optional<QString> readLine(QTextStream &in) override;
    bool isTerminal(int stream) const override;
    QString variable(const char *name) const override { return qEnvironmentVariable(name); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void watchSignals(bool on) override;
    Interruption interruption() const override { return m_interruption; }

private:
    struct Feed;

    zor::QtScheduler m_scheduler;
    QObject m_receiver; // lines arrive as queued calls on it
    std::shared_ptr<Feed> m_feed;
    bool m_feeding = false;
    std::unique_ptr<SignalWatch> m_signals;
    Interruption m_interruption; // kept when the watch ends
};

} // namespace zor::cli
