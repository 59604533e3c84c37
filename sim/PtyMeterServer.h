#pragma once

#include "sim/VirtualMeter.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zor::sim {

// Serves a VirtualMeter on a pseudo-terminal: the program opens slavePath() as its serial
// port. A pty carries no modem lines, so the meter counts as powered from the start; its
// frame restarts after a silence, which also makes the words of a write frame its own.
class PtyMeterServer
{
public:
    // Throws zor::Error when no pseudo-terminal can be had.
    explicit PtyMeterServer(zor::Scheduler &scheduler);
    ~PtyMeterServer();
    PtyMeterServer(const PtyMeterServer &) = delete;
    PtyMeterServer &operator=(const PtyMeterServer &) = delete;

    QString slavePath() const { return m_slavePath; }
    VirtualMeter &meter() { return m_meter; }
    // Powers the meter now (its start-up time counts from here).
    void powerOn();

    // Takes DTR and RTS from the FIFO at path, where the tests' modem-line shim reports the
    // program's requests as lines "<device> <DTR 0|1> <RTS 0|1>". Lines naming slavePath() are
    // applied, RTS first; from the first on, DTR is the meter's supply. Other lines are ignored.
    // Throws zor::Error when path is no FIFO that can be read.
    void followLineReports(const QString &path);
    // Each change of DTR or RTS at the meter.
    std::function<void(const LineEvent &)> onLineEvent;

private:
    void readMaster();
    void writeMaster(quint8 byte);
    void readLineReports();
    void applyLineReport(const QByteArray &line);

    VirtualMeter m_meter;
    int m_master = -1;
    int m_slave = -1; // kept open so that the master never reads a hang-up
    QString m_slavePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_reports = -1; // opened for writing too, so that it never reads an end of file
    QByteArray m_reportLine;
    std::unique_ptr<QSocketNotifier> m_reportNotifier;
};

} // namespace zor::sim
