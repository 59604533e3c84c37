/*
 * Sets the Linux serial driver's low-latency flag and clears it later. m_set records whether
 * request() changed it, so restore() undoes only that. Other platforms get empty functions.
 */
#include "link/LowLatency.h"

#include <QSerialPort>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace zor::link {

#ifdef Q_OS_LINUX

void LowLatencyRequest::request(QSerialPort &port)
{
    // Reset first: a failed or unneeded request leaves restore() doing nothing.
    m_set = false;
    const int fd = port.handle();
    serial_struct serial{};
    if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0) return;
    // Already set: it stays set, since m_set remains false.
    if (serial.flags & ASYNC_LOW_LATENCY) return;
    serial.flags |= ASYNC_LOW_LATENCY;
    m_set = ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

void LowLatencyRequest::restore(QSerialPort &port)
{
    if (!m_set) return;
    // Cleared before the ioctls, so a failing restore is not tried again.
    m_set = false;
    const int fd = port.handle();
    // The flags as they are now, so that only what request() changed goes back.
    serial_struct serial{};
    if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0) return;
    serial.flags &= ~ASYNC_LOW_LATENCY;
    ::ioctl(fd, TIOCSSERIAL, &serial);
}

#else

void LowLatencyRequest::request(QSerialPort &) {}
void LowLatencyRequest::restore(QSerialPort &) {}

#endif

} // namespace zor::link
