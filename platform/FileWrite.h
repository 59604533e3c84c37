#pragma once

#include <QByteArray>
#include <QString>

namespace zor {

// Writes a whole file. A regular file (or a missing one) is written atomically where the
// folder allows it (a temporary file beside the target, renamed over it, so a failure leaves
// the old file whole); in a folder that is not writable, into the existing file itself. A
// character device, FIFO or socket is written into, as a shell redirection would, and never
// replaced; a symbolic link keeps pointing where it did and its target gets the content. Every
// write and the final flush are checked before the file counts as written. Throws
// fileCreateError(path) with the cause when the file cannot be written.
void writeWholeFile(const QString &path, const QByteArray &bytes);

// Appends bytes to a regular file, made when missing (a symbolic link leads to its target).
// Every write and the flush are checked; the file is locked (flock) while it grows, so that
// appends of two programs do not mix, and a failed append leaves it as it was. Throws
// fileCreateError(path) with the cause.
void appendToFile(const QString &path, const QByteArray &bytes);

// Throws what writeWholeFile would throw when path clearly cannot be written (checked before
// a long task rather than found after it). Writes nothing.
void checkWholeFileWritable(const QString &path);

} // namespace zor
