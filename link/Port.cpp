#include "link/Port.h"

#include "link/PortAssignments.h"

#include <QScopedValueRollback>
#include <QtGlobal>

namespace zor::link {

Port::Port(zor::Scheduler &scheduler) : m_scheduler(scheduler) {}

Port::~Port() = default;

void Port::close()
{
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
    if (!deviceOpen()) return;
    // Bytes reported from inside the handler are taken up by the running notification.
    if (m_notifying) {
        m_arrivedWhileNotifying = true;
        return;
    }
    const QScopedValueRollback<bool> notifying(m_notifying, true);
    notify();
}

void Port::notify()
{
    int before = bytesWaiting();
    while (before > 0 && onDataReceived) {
        m_arrivedWhileNotifying = false;
        onDataReceived(before);
        if (!deviceOpen()) return;
        const int after = bytesWaiting();
        // Repeat at once only when the handler took something; a handler that could not read
        // would otherwise be called forever. New bytes notify again.
        if (after <= 0 || (after >= before && !m_arrivedWhileNotifying)) return;
        before = after;
    }
}

QString devicePathForPort(int n)
{
    return resolvePort(n).device;
}

} // namespace zor::link
