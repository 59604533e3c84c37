#include "platform/FileRead.h"

#include "platform/Error.h"
#include "platform/FileName.h"


#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zor {

namespace {

void checkPlainFile(const QString &path, const struct stat &st)
{
    if (S_ISDIR(st.st_mode)) throw fileOpenError(path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw notAPlainFile(fileOpenError(path));
}

} // namespace

QByteArray readWholeFile(const QString &path, qint64 maxBytes)
{
    // A name from a stored list or a dialog may have lost bytes that are not UTF-8.
    const QByteArray name = fileNameBytes(recoverFileName(path));
    struct stat st;
    if (::stat(name.constData(), &st) != 0) throw fileOpenError(path, errno);
    checkPlainFile(path, st);
    // Non-blocking until it is known to be the same plain file.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw fileOpenError(path, errno);
    QByteArray bytes;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        checkPlainFile(path, st);
    } else {
        bytes.resize(qsizetype(qMin<qint64>(maxBytes, qMax<qint64>(st.st_size, 0) + 1)));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            if (n <= 0) break;
            done += n;
            // A file that grew while it was read: up to the limit.
            if (done == bytes.size() && done < maxBytes)
                bytes.resize(qsizetype(qMin<qint64>(maxBytes, done * 2)));
        }
        bytes.truncate(done);
    }
    ::close(fd);
    if (error != 0) throw fileOpenError(path, error);
    return bytes;
}

} // namespace zor
