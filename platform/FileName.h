#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zor {

// File names as the system has them: bytes, UTF-8 by convention but not by rule. Qt turns a byte
// that is not UTF-8 into U+FFFD, so "n\xffn.dig" could not be opened again. These functions keep
// every byte: such a byte becomes a lone surrogate U+DC80 + byte in the QString, which only
// fileNameBytes() turns back. Every name from the user reaches the file system through them.
QString fileNameFromBytes(const QByteArray &bytes);
QByteArray fileNameBytes(const QString &name);
// The name for people: U+FFFD for each byte that is not UTF-8.
QString shownFileName(const QString &name);
// The program's arguments (after QCoreApplication took its own), every byte kept.
QStringList argumentsOf(int argc, char **argv);

// A name that passed through Qt (a file dialog, a stored list) has U+FFFD where the file's
// name has other bytes: the file of that folder whose name shows the same, when exactly one
// does and the name itself names nothing. Any other name as it is.
QString recoverFileName(const QString &name);
// The absolute, clean form of name, its bytes kept.
QString absoluteFileName(const QString &name);
// Whether something is at name (links followed); whether that is a regular file.
bool fileExists(const QString &name);
bool isPlainFile(const QString &name);

} // namespace zor
