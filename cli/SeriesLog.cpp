/*
 * Builds the CSV lines of the series log from a single column table. Each Column pairs a header
 * name with a function that renders that column's cell for one entry, so the header and every line
 * come from the same list in the same order. The table is built once, on its first use.
 */
#include "cli/SeriesLog.h"

#include <cstdlib>
#include <functional>

namespace zor::cli {

namespace {

struct Column
{
    QString name;
    std::function<QString(const SeriesLogEntry &)> cell;
};

// A cell as RFC 4180 wants it: quoted where it holds a comma, a quote or a line end.
QString csvCell(const QString &text)
{
    // Text is left unquoted when it holds none of comma, quote, CR or LF. Otherwise it is quoted
    // and inner quotes are doubled: ab"c becomes "ab""c".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// "+02:00", "-05:30", "+00:00"
QString utcOffset(const QDateTime &t)
{
    // The offset is in seconds and its sign is set aside before dividing: -19800 s gives 330
    // minutes, which prints as "-05:30".
    const int minutes = std::abs(t.offsetFromUtc()) / 60;
    const QLatin1Char zero('0');
    return (t.offsetFromUtc() < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, zero).arg(minutes % 60, 2, 10, zero);
}

const QList<Column> &columns()
{
    static const QList<Column> table = [] {
        QList<Column> c{
            {QStringLiteral("time"),
             [](const SeriesLogEntry &e) {
                 // Only the file column passes through csvCell; the time, offset, result, verify
                 // and word cells are used as produced.
                 return e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
             }},
            {QStringLiteral("utcOffset"), [](const SeriesLogEntry &e) { return utcOffset(e.time); }},
            {QStringLiteral("file"), [](const SeriesLogEntry &e) { return csvCell(e.file); }},
            {QStringLiteral("result"), [](const SeriesLogEntry &e) { return e.result; }},
            {QStringLiteral("verify"), [](const SeriesLogEntry &e) { return e.verify; }},
        };
        // Word columns are numbered from 0 to kWordCount - 1. Each cell is empty when the entry
        // has no written words.
        for (int i = 0; i < meter::kWordCount; ++i)
            c << Column{QStringLiteral("word%1").arg(i), [i](const SeriesLogEntry &e) {
                            return e.written ? QString::number((*e.written)[std::size_t(i)])
                                             : QString();
                        }};
        return c;
    }();
    return table;
}

} // namespace

QStringList seriesLogColumns()
{
    QStringList names;
    for (const Column &c : columns())
        names << c.name;
    return names;
}

QString seriesLogHeader()
{
    return seriesLogColumns().join(u',');
}

QString seriesLogLine(const SeriesLogEntry &entry)
{
    QStringList cells;
    for (const Column &c : columns())
        cells << c.cell(entry);
    return cells.join(u',');
}

} // namespace zor::cli
