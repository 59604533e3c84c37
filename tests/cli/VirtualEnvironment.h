#pragma once

// zorcfg on the virtual clock with a virtual meter that keeps its words from one command to
// the next, as a real meter on the desk does.
#include "cli/Zorcfg.h"
#include "meter/DeviceBlock.h"
#include "sim/VirtualMeter.h"
#include "platform/VirtualClock.h"
#include "tests/support/PortsSupport.h"

#include <QIODevice>
#include <QTextStream>
#include <functional>
#include <map>
#include <set>

namespace zor::test {

class VirtualEnvironment : public cli::Environment
{
public:
    VirtualClock clock;
    meter::Words meterWords{}; // what the meter holds between commands
    std::set<int> cannotOpen; // port numbers whose open fails
    bool terminal = false;    // standard error is a terminal
    bool terminalOut = false; // standard output is a terminal
    std::map<QString, QString> variables{{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")}};
    // Called on each port made, before it is used: misbehaviour, slow answers.
    std::function<void(sim::VirtualMeterPort &)> prepare;
    // Called before each line is read, when the technician could act (swap the meter).
    std::function<void(sim::VirtualMeterPort &)> beforeLine;
    sim::VirtualMeterPort *port = nullptr; // the port of the running command
    int portsMade = 0;
    FakePortCatalogue catalogue; // the machine's serial ports
    // Asked every virtual millisecond while signals are watched: a signal to note now, or 0.
    std::function<int()> signalNow;
    cli::Interruption noted;
    bool watching = false;

    // zorcfg with these arguments and standard input; its output and errors into out and err.
    int zorcfg(const QStringList &args, QString input, QString &out, QString &err)
    {
        out.clear();
        err.clear();
        QTextStream i(&input, QIODevice::ReadOnly);
        QTextStream o(&out);
        QTextStream e(&err);
        return cli::runZorcfg(args, i, o, e, *this);
    }

    zor::Scheduler &scheduler() override { return clock; }
    const link::PortCatalogue &portCatalogue() const override { return catalogue; }

    std::unique_ptr<link::Port> makePort(const cli::PortChoice &choice) override
    {
        auto p = std::make_unique<KeptMeterPort>(*this);
        p->meterPortNumber = choice.number;
        p->cannotOpen = cannotOpen;
        p->meter().setWords(meterWords);
        if (prepare) prepare(*p);
        port = p.get();
        ++portsMade;
        return p;
    }

    bool runUntil(const std::function<bool()> &done) override
    {
        const int count = noted.count;
        while (!done() && noted.count == count) {
            if (clock.activeTimers() == 0) return false;
            clock.advance(1);
            if (const int signal = watching && signalNow ? signalNow() : 0) {
                if (noted.signal == 0) noted.signal = signal;
                ++noted.count;
            }
        }
        return true;
    }
    void watchSignals(bool on) override { watching = on; }
    cli::Interruption interruption() const override { return noted; }

    std::optional<QString> readLine(QTextStream &in) override
    {
        // Lines typed ahead are there at once: no time passes here.
        if (beforeLine && port) beforeLine(*port);
        if (in.atEnd()) return std::nullopt;
        return in.readLine();
    }

    bool isTerminal(int stream) const override { return stream == 1 ? terminalOut : terminal; }
    QString variable(const char *name) const override
    {
        const auto it = variables.find(QString::fromLatin1(name));
        return it == variables.end() ? QString() : it->second;
    }
    QDateTime now() const override
    {
        return QDateTime(QDate(2024, 5, 6), QTime(8, 0)).addMSecs(clock.nowMs());
    }

private:
    // Written words take effect when the meter next starts; they are kept for the next port.
    class KeptMeterPort : public sim::VirtualMeterPort
    {
    public:
        explicit KeptMeterPort(VirtualEnvironment &env) : VirtualMeterPort(env.clock), m_env(env) {}
        ~KeptMeterPort() override
        {
            m_env.meterWords = meter().pendingWords().value_or(meter().words());
            if (m_env.port == this) m_env.port = nullptr;
        }

    private:
        VirtualEnvironment &m_env;
    };
};

} // namespace zor::test
