/*
 * Runs a Port backend on the link's thread for callers on another thread. Every operation goes
 * through onLink, which hands a lambda to LinkDispatch::call and returns the lambda's result to
 * the waiting caller. Port's protected hooks do nothing here, because each public operation is
 * forwarded whole.
 */
#include "link/ThreadedPort.h"

namespace zor::link {

ThreadedPort::ThreadedPort(LinkDispatch &dispatch, zor::Scheduler &scheduler,
                           std::unique_ptr<Port> backend)
    : Port(scheduler), m_dispatch(dispatch), m_backend(std::move(backend))
{
    // The forwarding is installed on the link thread, so this object's onDataReceived is called
    // there. It is tested at each call, so a handler set later is still seen.
    onLink([this] {
        m_backend->onDataReceived = [this](int count) {
            if (onDataReceived) onDataReceived(count);
        };
    });
}

ThreadedPort::~ThreadedPort()
{
    // The backend is destroyed on the link thread, which owns it.
    onLink([this] { m_backend.reset(); });
}

void ThreadedPort::close()
{
    onLink([this] { m_backend->close(); });
}

void ThreadedPort::selectPortNumber(int n)
{
    onLink([this, n] { m_backend->selectPortNumber(n); });
}

void ThreadedPort::open()
{
    onLink([this] { m_backend->open(); });
}

// Reads also go through the link thread, so they never race the backend's own work.
bool ThreadedPort::isOpen() const
{
    return onLink([this] { return m_backend->isOpen(); });
}

int ThreadedPort::portNumber() const
{
    return onLink([this] { return m_backend->portNumber(); });
}

void ThreadedPort::purgeReceive()
{
    onLink([this] { m_backend->purgeReceive(); });
}

void ThreadedPort::purgeTransmit()
{
    onLink([this] { m_backend->purgeTransmit(); });
}

int ThreadedPort::bytesWaiting() const
{
    return onLink([this] { return m_backend->bytesWaiting(); });
}

quint8 ThreadedPort::readByte()
{
    return onLink([this] { return m_backend->readByte(); });
}

void ThreadedPort::writeByte(quint8 byte)
{
    onLink([this, byte] { m_backend->writeByte(byte); });
}

void ThreadedPort::setDtr(bool level)
{
    onLink([this, level] { m_backend->setDtr(level); });
}

void ThreadedPort::setRts(bool level)
{
    onLink([this, level] { m_backend->setRts(level); });
}

bool ThreadedPort::dtr() const
{
    return onLink([this] { return m_backend->dtr(); });
}

bool ThreadedPort::rts() const
{
    return onLink([this] { return m_backend->rts(); });
}

QString ThreadedPort::deviceName(int n) const
{
    return onLink([this, n] { return m_backend->deviceName(n); });
}

QString ThreadedPort::describeDevice(int n, int language) const
{
    return onLink([this, n, language] { return m_backend->describeDevice(n, language); });
}

void ThreadedPort::reserve(bool on)
{
    onLink([this, on] { m_backend->reserve(on); });
}

} // namespace zor::link
