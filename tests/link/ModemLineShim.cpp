// Preloaded into a test (LD_PRELOAD): gives pseudo-terminal slaves the modem lines DTR and RTS.
// A pty refuses TIOCMGET/TIOCMSET/TIOCMBIS/TIOCMBIC; here they succeed on a per-descriptor line
// state, and each request is reported to the simulator as one line "<device> <DTR> <RTS>\n"
// (levels 0 or 1 after the request) written to the FIFO named by $ZOR_MODEM_LINES. Closing the
// descriptor drops both lines, as closing a serial device does. Other devices are untouched.
//
// A pty refuses the serial driver flags (TIOCGSERIAL/TIOCSSERIAL) too. A test in the same
// process can give a pty a serial driver for them (zor_serial_driver): its flags are kept per
// device across opens, as a driver keeps them, and every change request is logged.
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr int kMaxDescriptor = 1024;
constexpr int kLineBits = TIOCM_DTR | TIOCM_RTS;

struct Lines
{
    bool emulated = false;
    int bits = 0;
    char device[64] = {};
};

struct SerialDriver
{
    char device[64] = {};
    bool refusesChanges = false;
    int flags = 0;
};

constexpr int kMaxDrivers = 8;

std::mutex g_mutex;
Lines g_lines[kMaxDescriptor];
int g_report = -1;
SerialDriver g_drivers[kMaxDrivers];
char g_serialLog[4096] = {};

using IoctlFunction = int (*)(int, unsigned long, ...);
using CloseFunction = int (*)(int);

IoctlFunction realIoctl()
{
    static const auto f = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
    return f;
}

int realClose(int fd)
{
    static const auto f = reinterpret_cast<CloseFunction>(dlsym(RTLD_NEXT, "close"));
    return f ? f(fd) : int(syscall(SYS_close, fd));
}

bool isPtySlave(int fd)
{
    struct stat st
    {
    };
    // Unix 98 pty slaves: majors 136 … 143.
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
           major(st.st_rdev) <= 143;
}

// Called with g_mutex held. A simulator that is not listening (yet) misses the report.
void report(const Lines &l)
{
    // A simulator that has gone leaves the FIFO without a reader: writing would raise SIGPIPE.
    pollfd writable{g_report, POLLOUT, 0};
    if (g_report >= 0 && poll(&writable, 1, 0) == 1 && (writable.revents & POLLERR)) {
        realClose(g_report);
        g_report = -1;
    }
    if (g_report < 0) {
        const char *path = std::getenv("ZOR_MODEM_LINES");
        if (!path || !*path) return;
        g_report = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (g_report < 0) return;
    }
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s %d %d\n", l.device,
                                (l.bits & TIOCM_DTR) ? 1 : 0, (l.bits & TIOCM_RTS) ? 1 : 0);
    if (n > 0 && n < int(sizeof line)) {
        const ssize_t written = write(g_report, line, std::size_t(n)); // below PIPE_BUF: whole
        (void)written;
    }
}

// The modem-line requests on a pty slave; false when the descriptor is not one.
bool emulate(int fd, unsigned long request, int *arg)
{
    if (fd < 0 || fd >= kMaxDescriptor || !arg) return false;
    const std::lock_guard<std::mutex> lock(g_mutex);
    Lines &l = g_lines[fd];
    if (!l.emulated) {
        if (!isPtySlave(fd) || ttyname_r(fd, l.device, sizeof l.device) != 0) return false;
        l.emulated = true;
        l.bits = 0;
    }
    switch (request) {
    case TIOCMGET:
        *arg = l.bits;
        return true;
    case TIOCMSET:
        l.bits = *arg & kLineBits;
        break;
    case TIOCMBIS:
        l.bits |= *arg & kLineBits;
        break;
    case TIOCMBIC:
        l.bits &= ~*arg;
        break;
    }
    report(l);
    return true;
}

SerialDriver *driverFor(const char *device)
{
    for (SerialDriver &d : g_drivers)
        if (d.device[0] && std::strcmp(d.device, device) == 0) return &d;
    return nullptr;
}

// TIOCGSERIAL/TIOCSSERIAL on a pty slave that a test gave a driver; false otherwise.
bool emulateSerial(int fd, unsigned long request, serial_struct *serial, int *error)
{
    char device[64];
    if (!serial || !isPtySlave(fd) || ttyname_r(fd, device, sizeof device) != 0) return false;
    const std::lock_guard<std::mutex> lock(g_mutex);
    SerialDriver *d = driverFor(device);
    if (!d) return false;
    *error = 0;
    if (request == TIOCGSERIAL) {
        *serial = serial_struct{};
        serial->flags = d->flags;
        return true;
    }
    const std::size_t used = std::strlen(g_serialLog);
    std::snprintf(g_serialLog + used, sizeof g_serialLog - used, "%s 0x%x\n",
                  d->refusesChanges ? "refused" : "set", unsigned(serial->flags));
    if (d->refusesChanges)
        *error = EPERM;
    else
        d->flags = serial->flags;
    return true;
}

} // namespace

// A test gives the pty slave device a serial driver holding flags, or takes it away with
// flags < 0; a driver that refuses changes answers TIOCSSERIAL with EPERM. The serial log is
// cleared.
extern "C" __attribute__((visibility("default"))) void
zor_serial_driver(const char *device, int refusesChanges, int flags) noexcept
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_serialLog[0] = '\0';
    SerialDriver *d = driverFor(device);
    if (flags < 0) {
        if (d) *d = SerialDriver{};
        return;
    }
    for (int i = 0; !d && i < kMaxDrivers; ++i)
        if (!g_drivers[i].device[0]) d = &g_drivers[i];
    if (!d) return;
    std::snprintf(d->device, sizeof d->device, "%s", device);
    d->refusesChanges = refusesChanges != 0;
    d->flags = flags;
}

// The flags the device's driver holds now; -1 without a driver.
extern "C" __attribute__((visibility("default"))) int zor_serial_flags(const char *device) noexcept
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    const SerialDriver *d = driverFor(device);
    return d ? d->flags : -1;
}

// The change requests since the driver was set up: lines "set|refused 0x<flags>".
extern "C" __attribute__((visibility("default"))) const char *zor_serial_log() noexcept
{
    return g_serialLog;
}

// A test asks whether it runs with the shim.
extern "C" __attribute__((visibility("default"))) int zor_modem_line_shim() noexcept
{
    return 1;
}

extern "C" __attribute__((visibility("default"))) int ioctl(int fd, unsigned long request,
                                                            ...) noexcept
{
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    const IoctlFunction real = realIoctl();
    const int result = real ? real(fd, request, arg) : (errno = ENOSYS, -1);
    if (result != -1 || errno != ENOTTY) return result;
    int error = 0;
    switch (request) {
    case TIOCGSERIAL:
    case TIOCSSERIAL:
        if (!emulateSerial(fd, request, static_cast<serial_struct *>(arg), &error)) {
            errno = ENOTTY;
            return -1;
        }
        if (error == 0) return 0;
        errno = error;
        return -1;
    case TIOCMGET:
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        if (emulate(fd, request, static_cast<int *>(arg))) return 0;
        errno = ENOTTY;
        break;
    default:
        break;
    }
    return result;
}

extern "C" __attribute__((visibility("default"))) int close(int fd)
{
    if (fd >= 0 && fd < kMaxDescriptor) {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (fd == g_report) g_report = -1;
        Lines &l = g_lines[fd];
        if (l.emulated) {
            if (l.bits != 0) {
                l.bits = 0;
                report(l);
            }
            l.emulated = false;
        }
    }
    return realClose(fd);
}
