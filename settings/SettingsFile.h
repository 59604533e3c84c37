#pragma once

#include "config/Record.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zor::settings {

// The settings file of the working directory, read at start-up and written at every close.
inline const QString kInitFileName = QStringLiteral("initdig.txt");

inline constexpr int kSettingsLineCount = 20;
// A settings file is about 130 bytes: reading stops after this much, so that any file the user
// picks (a huge log, a disk image) loads quickly in bounded memory [bytes].
inline constexpr qint64 kMaxSettingsBytes = 64 * 1024;

// The state the settings lines read and write; the main window owns all of it.
struct SettingsTarget
{
    config::Record &record;
    QString &PortName;
    int &PortNumber;
    bool &PowerOn;
    bool &SignalOn;
    int &Language;
    int &checkedPortItem; // 1 … 4: the checked item of the port menu, COM11 … COM41
};

// Latin-1, so that every byte survives a load and a save. CR LF, lone LF and lone CR each end a
// line; a last line without an end counts; an empty text gives no lines.
QStringList readLines(const QByteArray &bytes);
// Latin-1 (characters outside it become '?'), CR LF after every line, the last one included.
QByteArray writeLines(const QStringList &lines);
// Line i of the buffer, or "" where the buffer has no such line.
QString lineAt(const QStringList &dateimem, int i);

// The 20 lines of the file from the current state.
QStringList BuildSettingsLines(const SettingsTarget &t);

// Sets the state from lines 2 … 16, step by step. Field texts are taken unchecked, but
// right-aligned to the field width as the masked field shows a short text (" 20" reads as
// "   20"); longer texts stay whole. A line 3 or 4 that is no integer throws ConvertError with
// the line's text, leaving the earlier steps applied. The decimal-point button that becomes
// checked runs its click handling and the recompute, whose errors propagate.
void ApplySettingsLines(SettingsTarget &t, const QStringList &dateimem, config::Effects &fx);

// How a failed restore was recovered; lines numbered from 1, as an editor shows them.
struct Recovery
{
    std::optional<int> stoppedAt; // the line the restore stopped at
    QList<int> notTaken;          // lines before it whose values were not valid
};

// After a restore that failed (a damaged "initdig.txt"): the restore stops at the first line it
// cannot convert (the decimal point, the range, then what the recompute reads); every value of
// a later line keeps what a first run starts with. Of the lines before it each value is taken
// where valid: the port COM1 … COM4, a decimal point 0 … 4, a range 0 … 5, input signals within
// the range, display values within −9999 … 9999 (the two input points distinct), thresholds
// within −1999 … 9999, the switches, the mode and the polarity. The language stays German, as
// the captions do.
Recovery RecoverSettingsLines(SettingsTarget &t, const QStringList &dateimem, config::Effects &fx);

// "Schnittstelle", "Dezimalpunkt", … : what line n (from 1) of the file holds, in a language.
QString lineMeaning(int lineNumber, int language);

// Reads the lines of a settings file: only regular files, at most kMaxSettingsBytes of them
// and only the first kSettingsLineCount lines are kept (nothing reads further). Throws Error
// "Datei <path> kann nicht geöffnet werden" when the file is missing or unreadable.
QStringList readSettingsFile(const QString &path);

// Writes the lines as writeWholeFile does: atomically where the folder allows, else in place.
// Throws Error "Datei <path> kann nicht erstellt werden".
void writeSettingsFile(const QString &path, const QStringList &lines);

} // namespace zor::settings
