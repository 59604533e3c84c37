#pragma once

#include <QByteArray>
#include <QString>

namespace zor {

// Reads a regular file, at most maxBytes of it. Anything else (a folder, a FIFO or a terminal,
// whose read would block) is not opened. Throws fileOpenError(path) with the cause: no such
// file, no permission, a folder, not a plain file, a read error.
QByteArray readWholeFile(const QString &path, qint64 maxBytes);

} // namespace zor
