#include "link/Link.h"

#include "texts/TextTable.h"

#include <exception>

namespace zor::link {

Link::Link(zor::Scheduler &scheduler, std::unique_ptr<Port> port)
    : m_scheduler(scheduler), m_port(std::move(port))
{
}

Link::~Link() = default;

void Link::SetInterfaceLines(const QString &portName, bool power, bool signal, bool reopen)
{
    try {
        if (reopen) {
            m_port->close();
            m_port->selectPortNumber(PortNumber);
            m_port->open();
            m_port->purgeReceive();
        } else {
            m_port->selectPortNumber(PortNumber);
            m_port->open();
        }
        m_port->setRts(signal);
        m_port->setDtr(power);
    } catch (const std::exception &) {
        if (reportSilenced && reportSilenced()) return;
        if (reportLine) {
            reportLine(portName + zor::T(246));
            reportLine(portName + zor::T(249));
        }
    }
}

void Link::probePort(int n)
{
    m_port->close();
    m_port->selectPortNumber(n);
    m_port->open();
    m_port->close();
}

} // namespace zor::link
