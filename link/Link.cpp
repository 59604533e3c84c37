/*
 * Drives the port's interface lines and keeps why opening failed. SetInterfaceLines runs its port
 * steps as one call() on the link's thread and turns any exception into a Failure. That Failure is
 * stored under m_failureLock and then reported through toUi(). m_self, nulled by the destructor,
 * lets a report that runs later find the link gone. lastFailureLine reads the stored failure from
 * either thread.
 */
#include "link/Link.h"

#include "texts/TextTable.h"

#include <exception>

namespace zor::link {

Link::Link(zor::Scheduler &scheduler, std::unique_ptr<Port> port, LinkDispatch &dispatch)
    : m_scheduler(scheduler), m_port(std::move(port)), m_dispatch(dispatch),
      m_self(std::make_shared<Link *>(this))
{
}

Link::~Link()
{
    *m_self = nullptr;
}

void Link::SetInterfaceLines(const QString &portName, bool power, bool signal, bool reopen)
{
    SetInterfaceLines(PortNumber, portName, power, signal, reopen);
}

void Link::SetInterfaceLines(int number, const QString &portName, bool power, bool signal,
                             bool reopen)
{
    // Filled inside the lambda by reference; this is safe because call() returns only after the
    // work has run.
    std::optional<Failure> failure;
    // One step on the link's thread: a cycle's timer cannot come between its parts.
    m_dispatch.call([&] {
        try {
            if (reopen) {
                m_port->close();
                m_port->selectPortNumber(number);
                m_port->open();
                m_port->purgeReceive();
            } else {
                m_port->selectPortNumber(number);
                m_port->open();
            }
            m_port->setRts(signal);
            m_port->setDtr(power);
        } catch (const std::exception &e) {
            // A PortOpenError keeps its structured cause for causeLine, a zor::Error gives its
            // message, and any other exception gives its what() text.
            const auto *openError = dynamic_cast<const PortOpenError *>(&e);
            const auto *error = dynamic_cast<const zor::Error *>(&e);
            failure = Failure{openError ? std::optional(openError->failure()) : std::nullopt,
                              error ? error->message() : QString::fromLocal8Bit(e.what())};
        }
    });
    {
        const QMutexLocker lock(&m_failureLock);
        // Stored even when empty, so a success clears the last failure and lastFailureLine then
        // returns an empty string.
        m_failure = failure;
    }
    if (!failure) return;
    // The failure and portName are copied into the news, since the locals are gone by the time
    // queued news runs.
    m_dispatch.toUi([self = m_self, failure = *failure, portName] {
        Link *link = *self;
        if (!link || (link->reportSilenced && link->reportSilenced())) return;
        if (link->reportLine) {
            link->reportLine(portName + zor::T(Text::CannotBeOpened));
            link->reportLine(portName + zor::T(Text::PerhapsInUse));
            link->reportLine(failureLine(failure, portName));
        }
    });
}

QString Link::lastFailureLine(const QString &portName) const
{
    const QMutexLocker lock(&m_failureLock);
    return m_failure ? failureLine(*m_failure, portName) : QString();
}

QString Link::failureLine(const Failure &failure, const QString &portName)
{
    // A failed open wins over text. With neither, the line is empty. With only text "x" and
    // portName "P", the line is "P: x".
    if (failure.open) return causeLine(*failure.open, portName);
    if (failure.text.isEmpty()) return {};
    return portName.isEmpty() ? failure.text : portName + QStringLiteral(": ") + failure.text;
}

void Link::probePort(int n)
{
    // Nothing is stored in m_failure or reported: what open throws reaches the caller through
    // call().
    m_dispatch.call([this, n] {
        m_port->close();
        m_port->selectPortNumber(n);
        m_port->open();
        m_port->close();
    });
}

} // namespace zor::link
