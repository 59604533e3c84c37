/*
 * Serves a VirtualMeter through a pseudo-terminal pair: the master side is kept here and the
 * program opens the slave as its serial port. The constructor sets up the pair in raw 9600 mode.
 * It routes the meter's transmit callback to writes on the master, and a read notifier on the
 * master feeds every host byte into the meter. Optionally, followLineReports watches a FIFO of
 * text lines. Lines for this slave set RTS and DTR at the meter, and the line events they cause
 * are passed on. The destructor removes the callbacks and notifiers before closing descriptors.
 */
#include "sim/PtyMeterServer.h"

#include "platform/Error.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zor::sim {

namespace {

// The silence after which the meter takes the next byte as a new command [ms]: far more
// than the pause between two bytes of a frame, far less than a cycle's reset phase.
constexpr int kFrameGapMs = 1500;
// Longer report lines are garbage.
constexpr int kMaxReportLine = 256;

// The message is built from the current errno, so callers build it before close() can change
// errno.
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

PtyMeterServer::PtyMeterServer(zor::Scheduler &scheduler) : m_meter(scheduler)
{
    // Non-blocking lets the read loop end at EAGAIN; O_NOCTTY keeps the pty from becoming this
    // process's controlling terminal.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0) throw zor::Error(systemError("posix_openpt"));
    const char *name = nullptr;
    // ptsname is valid only after grantpt and unlockpt; the chain stops at the first failure, and
    // the name is copied at once because ptsname returns static storage.
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || !(name = ptsname(m_master))) {
        const QString reason = systemError("pty");
        ::close(m_master);
        throw zor::Error(reason);
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        const QString reason = systemError("open pty slave");
        ::close(m_master);
        throw zor::Error(reason);
    }
    // Settings change only if they can be read; raw mode switches off echo, line editing and
    // character translation so binary frame bytes pass unchanged.
    termios raw{};
    if (tcgetattr(m_slave, &raw) == 0) {
        cfmakeraw(&raw);
        cfsetispeed(&raw, B9600);
        cfsetospeed(&raw, B9600);
        tcsetattr(m_slave, TCSANOW, &raw); // TCSAFLUSH would drop bytes already queued
    }

    // A non-zero gap makes the meter restart its frame, and without DTR take written words, after
    // silence.
    m_meter.frameGapMs = kFrameGapMs;
    m_meter.transmit = [this](quint8 byte) { writeMaster(byte); };
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readMaster(); });
}

PtyMeterServer::~PtyMeterServer()
{
    // Clearing transmit first means no meter byte still being delivered is written to the master
    // during teardown.
    m_meter.transmit = nullptr;
    m_notifier.reset();
    m_reportNotifier.reset();
    if (m_reports >= 0) ::close(m_reports);
    ::close(m_slave);
    ::close(m_master);
}

void PtyMeterServer::powerOn()
{
    m_meter.powerWithoutDtr();
}

void PtyMeterServer::followLineReports(const QString &path)
{
    // Non-blocking lets readLineReports stop at EAGAIN instead of waiting for more lines.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw zor::Error(path + QStringLiteral(": ") + systemError("open"));
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        ::close(fd);
        throw zor::Error(path + QStringLiteral(": not a FIFO"));
    }
    // The old notifier is dropped before its descriptor closes, and a half-read line from the old
    // source is discarded.
    m_reportNotifier.reset();
    if (m_reports >= 0) ::close(m_reports);
    m_reports = fd;
    m_reportLine.clear();
    m_reportNotifier = std::make_unique<QSocketNotifier>(m_reports, QSocketNotifier::Read);
    QObject::connect(m_reportNotifier.get(), &QSocketNotifier::activated,
                     [this] { readLineReports(); });
}

void PtyMeterServer::readLineReports()
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(m_reports, buffer, sizeof buffer);
        // Zero or an error ends the loop; the next notification resumes reading.
        if (n <= 0) return; // EAGAIN: all read
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                // A line stops growing at 256 bytes and is then dropped at its newline, so any
                // line of 256 bytes or more is never applied.
                if (m_reportLine.size() < kMaxReportLine) m_reportLine += buffer[i];
                continue;
            }
            if (m_reportLine.size() < kMaxReportLine) applyLineReport(m_reportLine);
            m_reportLine.clear();
        }
    }
}

void PtyMeterServer::applyLineReport(const QByteArray &line)
{
    // Splitting on single spaces means a doubled space yields an empty field and a field count
    // other than 3, so the line is ignored; "<slave> 1 0" gives DTR on, RTS off.
    const QList<QByteArray> fields = line.split(' ');
    const auto level = [](const QByteArray &f) -> std::optional<bool> {
        if (f == "0") return false;
        if (f == "1") return true;
        return std::nullopt;
    };
    if (fields.size() != 3 || fields[0] != QFile::encodeName(m_slavePath)) return;
    const auto dtr = level(fields[1]);
    const auto rts = level(fields[2]);
    if (!dtr || !rts) return;
    // Only the events this report adds are forwarded, counted from the size before; RTS is applied
    // before DTR.
    const std::size_t before = m_meter.lineEvents.size();
    m_meter.setRts(*rts);
    m_meter.setDtr(*dtr);
    for (std::size_t i = before; onLineEvent && i < m_meter.lineEvents.size(); ++i)
        onLineEvent(m_meter.lineEvents[i]);
}

void PtyMeterServer::readMaster()
{
    // Every byte goes to receive() separately, so the meter advances its frame one position per
    // byte.
    unsigned char buffer[256];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0) return; // EAGAIN: all read
        for (ssize_t i = 0; i < n; ++i)
            m_meter.receive(buffer[i]);
    }
}

void PtyMeterServer::writeMaster(quint8 byte)
{
    // A full pty buffer loses the byte, as a real line would with nobody reading.
    const ssize_t written = ::write(m_master, &byte, 1);
    // The result is discarded on purpose; no retry is made.
    Q_UNUSED(written);
}

} // namespace zor::sim
