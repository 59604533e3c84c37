/*
 * Turns the settings file into lines and back, and moves those lines into and out of the main
 * window's state. readSettingsFile and readLines give a list of Latin-1 lines. ApplySettingsLines
 * sets the state from them by position, with the Line enum naming each index; BuildSettingsLines
 * and writeLines make the bytes again, which writeSettingsFile hands to writeWholeFile. When
 * applying fails, RecoverSettingsLines asks stopLine for the first line that cannot be converted,
 * then takes from the earlier lines only the values that lie in range and leaves the rest at
 * first-run defaults. lineAt gives an empty text for any index past the list, so short files never
 * index out of bounds.
 */
#include "settings/SettingsFile.h"

#include "config/Numbers.h"
#include "config/Scaling.h"
#include "platform/Error.h"
#include "platform/FileWrite.h"
#include "texts/Phrase.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <optional>
#include <QFileInfo>

namespace zor::settings {

namespace {

// Line numbers of the file format.
enum Line {
    // Indices into the line list, counted from 0, so Port = 2 is the third line of the file.
    // Indices 0 and 1 hold the two fixed texts BuildSettingsLines writes first; Recovery and
    // lineMeaning report index + 1.
    Port = 2,
    DecimalPointLine = 3,
    Range = 4,
    Skalin1 = 5,
    Skalout1 = 6,
    Skalin2 = 7,
    Skalout2 = 8,
    Testin1 = 9,
    Device = 10,
    Signal = 11,
    RelaisOn = 12,
    RelaisOff = 13,
    Mode = 14,
    Polarity = 15,
    LanguageLine = 16,
};

// The port menu and both readers know only COM1 … COM4; any other name counts as unknown.
constexpr int kPortCount = 4;

QString portItemName(int n)
{
    // portItemName(3) gives "COM3"; names are compared exactly, so "com3" or "COM3 " does not
    // match.
    return QStringLiteral("COM") + QString::number(n);
}

} // namespace

QStringList readLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    // Each CR or LF closes the line that began at start. For CR LF the LF is skipped, so it does
    // not end a second, empty line. For "a\r\nb\rc": the CR at 1 gives "a" and skips to 2, start
    // becomes 3; the CR at 4 gives "b", start becomes 5.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') continue;
        lines << QString::fromLatin1(bytes.constData() + start, i - start);
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    // A last line without an end is kept ("c" in the example). On empty bytes start equals n, so
    // no line is added.
    if (start < n) lines << QString::fromLatin1(bytes.constData() + start, n - start);
    return lines;
}

QByteArray writeLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

QString lineAt(const QStringList &dateimem, int i)
{
    return i >= 0 && i < dateimem.size() ? dateimem.at(i) : QString();
}

QStringList BuildSettingsLines(const SettingsTarget &t)
{
    const config::Record &r = t.record;
    // A rangeIndex outside the range table is written as -1, which ApplySettingsLines reads back
    // as no range.
    const bool rangeSelected = r.rangeIndex >= 0 && r.rangeIndex < int(config::RangeTable().size());
    QStringList lines;
    // The order of this list must match the Line enum: index 2 the port, 3 the decimal point, … 16
    // the language.
    lines << QStringLiteral("4824-1") << QStringLiteral("V6.0") << portItemName(t.PortNumber)
          << QString::number(r.decimalPoint) << QString::number(rangeSelected ? r.rangeIndex : -1)
          << r.skalin1 << r.skalout1 << r.skalin2 << r.skalout2 << r.testin1
          << (t.PowerOn ? QStringLiteral("device on") : QStringLiteral("device off"))
          << (t.SignalOn ? QStringLiteral("signal on") : QStringLiteral("signal off")) << r.relaisOn
          << r.relaisOff << config::contactModeName(r.contactMode) << config::polarityCaption(r)
          << QString::number(t.Language);
    // 17 lines are built (indices 0 … 16), so this pads with three empty lines up to
    // kSettingsLineCount.
    while (lines.size() < kSettingsLineCount)
        lines << QString();
    return lines;
}

void ApplySettingsLines(SettingsTarget &t, const QStringList &dateimem, config::Effects &fx)
{
    config::Record &r = t.record;
    // line gives the raw text; field right-aligns it as the masked fields hold it.
    const auto line = [&dateimem](int i) { return lineAt(dateimem, i); };
    const auto field = [&dateimem](int i) { return config::padField(lineAt(dateimem, i)); };

    t.PortName = line(Port);
    // A non-integer here throws, with PortName already changed.
    r.decimalPoint = config::parseInteger(line(DecimalPointLine));

    const int range = config::parseInteger(line(Range));
    // An out-of-table range index becomes -1 instead of throwing.
    r.rangeIndex = range >= 0 && range < int(config::RangeTable().size()) ? range : -1;

    r.skalin1 = field(Skalin1);
    r.skalout1 = field(Skalout1);
    r.skalin2 = field(Skalin2);
    r.skalout2 = field(Skalout2);
    r.testin1 = field(Testin1);

    // Only the exact text "device off" switches off, so an empty or missing line leaves the device
    // on; the signal line below works the same way.
    t.PowerOn = line(Device) != QLatin1String("device off");
    t.SignalOn = line(Signal) != QLatin1String("signal off");

    r.relaisOn = field(RelaisOn);
    r.relaisOff = field(RelaisOff);

    // An unknown mode name falls back to Norm, and the mode picture is derived from the mode so
    // the two always agree.
    r.contactMode = config::contactModeFromName(line(Mode)).value_or(config::ContactMode::Norm);
    r.modePicture = config::modePictureOf(r.contactMode);

    // Only "+" sets plusOnly; any other text, empty included, clears it.
    r.plusOnly = line(Polarity) == QLatin1String("+");
    // Only "1" selects language 1; anything else gives 0.
    t.Language = line(LanguageLine) == QLatin1String("1") ? 1 : 0;

    // Runs after every field is set, because the click handling and recompute it starts read those
    // fields.
    config::SelectDecimalPoint(r, r.decimalPoint, fx);

    // PortNumber starts at 1 and changes only on an exact COM1 … COM4 match. checkedPortItem keeps
    // the caller's value when nothing matches, and an unknown name such as "COM7" stays in
    // PortName while PortNumber is 1.
    t.PortNumber = 1;
    for (int n = 1; n <= kPortCount; ++n) {
        if (t.PortName == portItemName(n)) {
            t.PortNumber = n;
            t.checkedPortItem = n;
        }
    }
}

namespace {

// Gives the value only when the text parses and its magnitude is at most limit; a parse error
// becomes nullopt. With limit 20, "-20" passes and "20.5" does not.
std::optional<double> decimalWithin(const QString &text, double limit)
{
    try {
        const double v = config::parseDecimal(text);
        if (std::fabs(v) <= limit) return v;
    } catch (const Error &) {
    }
    return std::nullopt;
}

// Both bounds are inclusive, and a parse error becomes nullopt as above.
std::optional<std::int32_t> integerWithin(const QString &text, std::int32_t low, std::int32_t high)
{
    try {
        const std::int32_t v = config::parseInteger(text);
        if (v >= low && v <= high) return v;
    } catch (const Error &) {
    }
    return std::nullopt;
}

} // namespace

namespace {

// The lines the start-up restore converts to numbers, in the order it converts them: the
// decimal point and the range as it reads them, then what the recompute reads (the test input,
// the display values, the thresholds), right-aligned as the fields hold them.
struct Conversion
{
    // The line index whose text is checked.
    Line line;
    // Parse as an integer rather than a decimal.
    bool integer;
    // Right-align the text with padField before parsing.
    bool field;
};
// stopLine tests in this order, not in line order. With both Testin1 (9) and Skalout1 (6) invalid,
// the stop is at Testin1. Skalin1, Skalin2 and the port never stop the restore.
constexpr Conversion kConversions[] = {
    {DecimalPointLine, true, false}, {Range, true, false},   {Testin1, false, true},
    {Skalout1, true, true},          {Skalout2, true, true}, {RelaisOn, false, true},
    {RelaisOff, false, true},
};

// Only whether the parse throws matters; the value is dropped.
bool converts(const Conversion &c, const QString &text)
{
    try {
        if (c.integer)
            config::parseInteger(text);
        else
            config::parseDecimal(text);
        return true;
    } catch (const Error &) {
        return false;
    }
}

// The line the restore stops at: the first it cannot convert; the thresholds only where the
// contact is used.
int stopLine(const QStringList &dateimem)
{
    // An unknown mode name gives nullopt, which is unequal to No, so the thresholds are checked
    // then too.
    const bool contactUsed =
        config::contactModeFromName(lineAt(dateimem, Mode)) != config::ContactMode::No;
    for (const Conversion &c : kConversions) {
        if ((c.line == RelaisOn || c.line == RelaisOff) && !contactUsed) continue;
        const QString text = lineAt(dateimem, c.line);
        if (!converts(c, c.field ? config::padField(text) : text)) return c.line;
    }
    return LanguageLine + 1; // none: every line is before it
}

} // namespace

Recovery RecoverSettingsLines(SettingsTarget &t, const QStringList &dateimem, config::Effects &fx)
{
    // Every line at or after stop keeps its first-run value; before tests that.
    const int stop = stopLine(dateimem);
    const auto line = [&dateimem](int i) { return lineAt(dateimem, i); };
    const auto before = [stop](int i) { return i < stop; };
    Recovery recovery;
    // stoppedAt is set only when a line stopped the restore, as an editor number: stop = Range (4)
    // gives 5.
    if (stop <= LanguageLine) recovery.stoppedAt = stop + 1;
    QList<int> &notTaken = recovery.notTaken;
    // Records the editor number, index + 1.
    const auto skip = [&notTaken](int i) { notTaken << i + 1; };

    config::NoEffects quiet;
    config::Record r;
    // The defaults are built with a silent Effects, so building them sends no beeps or memo lines;
    // only the final recompute uses fx.
    config::ApplyFirstRunDefaults(r, quiet);

    // The port is read whatever the stop, since it comes before every conversion. A name other
    // than COM1 … COM4 keeps COM1 and is listed as not taken.
    t.PortName = portItemName(1);
    t.PortNumber = 1;
    for (int n = 1; n <= kPortCount; ++n)
        if (line(Port) == portItemName(n)) {
            t.PortName = line(Port);
            t.PortNumber = n;
        }
    if (t.PortName != line(Port)) skip(Port);
    t.checkedPortItem = t.PortNumber;

    if (before(DecimalPointLine)) {
        // A decimal point in 0 … kDecimalPointMax goes through SelectDecimalPoint quietly;
        // otherwise the default stays.
        if (const auto dp = integerWithin(line(DecimalPointLine), 0, config::kDecimalPointMax))
            config::SelectDecimalPoint(r, *dp, quiet);
        else
            skip(DecimalPointLine);
    }
    if (before(Range)) {
        if (const auto range =
                integerWithin(line(Range), 0, int(config::RangeTable().size()) - 1)) {
            // The index is checked against the table size, so ApplyInputRange only sees a valid
            // row.
            r.rangeIndex = *range;
            config::ApplyInputRange(r);
        } else {
            skip(Range);
        }
    }

    // full is read after the range step, so it follows the restored range where one was taken and
    // the first-run range otherwise.
    const double full = r.rangeFullScale;
    // Accepts an input whose magnitude is at most full and stores it padded. With full = 20, "-5"
    // is taken and "25" is listed.
    const auto input = [&](int i, QString &field) {
        if (!before(i)) return;
        if (decimalWithin(line(i), full))
            field = config::padField(line(i));
        else
            skip(i);
    };
    // Accepts an integer from low to kDisplayMax, stored padded.
    const auto display = [&](int i, QString &field, std::int32_t low) {
        if (!before(i)) return;
        if (integerWithin(line(i), low, config::kDisplayMax))
            field = config::padField(line(i));
        else
            skip(i);
    };
    input(Skalin1, r.skalin1);
    display(Skalout1, r.skalout1, config::kDisplayFieldMin);
    input(Skalin2, r.skalin2);
    display(Skalout2, r.skalout2, config::kDisplayFieldMin);
    if (config::parseDecimal(r.skalin1) == config::parseDecimal(r.skalin2)) {
        r.skalin1 = config::padField(QStringLiteral("0"));
        r.skalin2 = config::padField(config::formatDecimal(full));
        notTaken << Skalin1 + 1 << Skalin2 + 1;
    }
    input(Testin1, r.testin1);
    // The first-run test input may lie beyond a smaller range.
    if (config::parseDecimal(r.testin1) > full)
        r.testin1 = config::padField(config::formatDecimal(full));

    // A first run has both switches on.
    t.PowerOn = !before(Device) || line(Device) != QLatin1String("device off");
    t.SignalOn = !before(Signal) || line(Signal) != QLatin1String("signal off");
    // The thresholds take kDisplayMin as their lower bound. They are taken even when the contact
    // is unused, though stopLine does not check them then.
    display(RelaisOn, r.relaisOn, config::kDisplayMin);
    display(RelaisOff, r.relaisOff, config::kDisplayMin);
    if (before(Mode))
        r.contactMode = config::contactModeFromName(line(Mode)).value_or(config::ContactMode::Norm);
    // The picture is derived again even when the mode line was not taken, so it matches the
    // record's mode.
    r.modePicture = config::modePictureOf(r.contactMode);
    if (before(Polarity)) r.plusOnly = line(Polarity) == QLatin1String("+");
    t.Language = 0; // the captions stay as designed: German

    // fx sees output only here: the recompute runs once, on the assembled record, and then the
    // record replaces the caller's in one assignment.
    config::RecomputeScaling(r, fx);
    t.record = r;
    // A line can be listed twice: an invalid Skalin1 adds 6, and the equal-points reset adds 6
    // again. Sorting and unique leave each number once.
    std::sort(notTaken.begin(), notTaken.end());
    notTaken.erase(std::unique(notTaken.begin(), notTaken.end()), notTaken.end());
    return recovery;
}

QString lineMeaning(int lineNumber, int language)
{
    static const std::pair<int, Phrase> meanings[] = {
        {Port + 1, {"Schnittstelle", "port"}},
        {DecimalPointLine + 1, {"Dezimalpunkt", "decimal point"}},
        {Range + 1, {"Geräte-Typ", "type"}},
        {Skalin1 + 1, {"Eingangssignal (1)", "input signal (1)"}},
        {Skalout1 + 1, {"Anzeige (1)", "display (1)"}},
        {Skalin2 + 1, {"Eingangssignal (2)", "input signal (2)"}},
        {Skalout2 + 1, {"Anzeige (2)", "display (2)"}},
        {Testin1 + 1, {"Test-Eingangssignal", "test input signal"}},
        {RelaisOn + 1, {"Grenzwert ON", "limit ON"}},
        {RelaisOff + 1, {"Grenzwert OFF", "limit OFF"}},
    };
    for (const auto &[n, phrase] : meanings)
        if (n == lineNumber) return say(phrase, language);
    return {};
}

QStringList readSettingsFile(const QString &path)
{
    // Builds the same error, naming path, for each of the three failures below.
    const auto openError = [&path] {
        return fileOpenError(path);
    };
    // A FIFO or a terminal would block the read: only plain files are settings files.
    if (!QFileInfo(path).isFile()) throw openError();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw openError();
    // Reads at most kMaxSettingsBytes; anything beyond is silently left unread.
    const QByteArray bytes = file.read(kMaxSettingsBytes);
    // The read is checked separately, so a read failure after a successful open also throws.
    if (file.error() != QFileDevice::NoError) throw openError();
    // Extra lines past kSettingsLineCount are dropped.
    return readLines(bytes).mid(0, kSettingsLineCount);
}

void writeSettingsFile(const QString &path, const QStringList &lines)
{
    writeWholeFile(path, writeLines(lines));
}

} // namespace zor::settings
