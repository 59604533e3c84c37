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
        m_failure.reset();
        m_failureText.clear();
    } catch (const std::exception &e) {
        const auto *openError = dynamic_cast<const PortOpenError *>(&e);
        const auto *error = dynamic_cast<const zor::Error *>(&e);
        m_failure = openError ? std::optional(openError->failure()) : std::nullopt;
        m_failureText = error ? error->message() : QString::fromLocal8Bit(e.what());
        if (reportSilenced && reportSilenced()) return;
        if (reportLine) {
            reportLine(portName + zor::T(Text::CannotBeOpened));
            reportLine(portName + zor::T(Text::PerhapsInUse));
            reportLine(lastFailureLine(portName));
        }
    }
}

QString Link::lastFailureLine(const QString &portName) const
{
    if (m_failure) return causeLine(*m_failure, portName);
    if (m_failureText.isEmpty()) return {};
    return portName.isEmpty() ? m_failureText : portName + QStringLiteral(": ") + m_failureText;
}

void Link::probePort(int n)
{
    m_port->close();
    m_port->selectPortNumber(n);
    m_port->open();
    m_port->close();
}

} // namespace zor::link
