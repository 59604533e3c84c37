#pragma once

#include <QByteArray>
#include <QString>

namespace zor {

// Writes a whole file. Atomically where the folder allows it (a temporary file beside the
// target, renamed over it, so a failure leaves the old file whole); in a folder that is not
// writable, into the existing file itself. Every write and the final flush are checked before
// the file counts as written. Throws fileCreateError(path) when neither way works.
void writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace zor
