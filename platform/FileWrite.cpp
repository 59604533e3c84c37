#include "platform/FileWrite.h"

#include "platform/Error.h"

#include <QSaveFile>

namespace zor {

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A writable file in a folder we may not create files in (a shared, locked-down folder).
    file.setDirectWriteFallback(true);
    // Qt 6.4's commit() renames even when its final flush failed (disk full): flush first, so
    // that a short write discards the temporary file and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        throw fileCreateError(path);
}

} // namespace zor
