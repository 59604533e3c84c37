#include "link/Port.h"

#include "link/PortAssignments.h"

#include <QtGlobal>

namespace zor::link {

Port::Port(zor::Scheduler &scheduler)
    : m_scheduler(scheduler), m_notifyTimer(scheduler.createTimer(0, [this] { notify(); }))
{
}

Port::~Port() = default;

void Port::close()
{
    m_notifyTimer->stop();
    if (deviceOpen()) closeDevice();
}

void Port::selectPortNumber(int n)
{
    if (deviceOpen() && n != m_number) {
        close();
        m_number = n;
        open();
        return;
    }
    m_number = n;
}

void Port::open()
{
    if (deviceOpen()) return;
    openDevice(m_number);
    // The device may have raised both lines on opening; a device without them is no failure.
    try {
        applyRts(m_rts);
        applyDtr(m_dtr);
    } catch (const std::exception &) {
    }
}

bool Port::isOpen() const
{
    return deviceOpen();
}

int Port::portNumber() const
{
    return m_number;
}

void Port::setDtr(bool level)
{
    if (level == m_dtr) return;
    m_dtr = level;
    if (deviceOpen()) applyDtr(level);
}

void Port::setRts(bool level)
{
    if (level == m_rts) return;
    m_rts = level;
    if (deviceOpen()) applyRts(level);
}

void Port::dataArrived()
{
    if (deviceOpen()) m_notifyTimer->start();
}

void Port::notify()
{
    const int before = deviceOpen() ? bytesWaiting() : 0;
    if (before <= 0) return;
    if (onDataReceived) onDataReceived(before);
    // Repeat at once only when the handler took something; a handler that could not read
    // would otherwise be called forever. New bytes notify again.
    if (deviceOpen()) {
        const int after = bytesWaiting();
        if (after > 0 && after < before) m_notifyTimer->start();
    }
}

QString devicePathForPort(int n)
{
    return resolvePort(n).device;
}

} // namespace zor::link
