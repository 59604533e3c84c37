#pragma once

#include "link/VirtualMeter.h"

#include <QString>
#include <memory>

class QSocketNotifier;

namespace zor::link {

// Serves a VirtualMeter on a pseudo-terminal: the program opens slavePath() as its serial
// port. A pty carries no modem lines, so the meter counts as powered from the start and
// its frame restarts after a silence.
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

private:
    void readMaster();
    void writeMaster(quint8 byte);

    VirtualMeter m_meter;
    int m_master = -1;
    int m_slave = -1; // kept open so that the master never reads a hang-up
    QString m_slavePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace zor::link
