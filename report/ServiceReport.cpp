#include "report/ServiceReport.h"

#include "history/WordView.h"
#include "platform/Error.h"
#include "platform/FileWrite.h"
#include "platform/Version.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace zor::report {

using namespace history;

namespace {

// The main window's captions over the test input and its display.

constexpr Phrase kTitle{"Servicebericht ZOR 48x24", "service report ZOR 48x24"};
constexpr Phrase kTime{"Datum und Uhrzeit", "date and time"};
constexpr Phrase kTask{"Aufgabe", "task"};
constexpr Phrase kPort{"Schnittstelle und Gerät", "port and device"};
constexpr Phrase kProgram{"Programm", "program"};
constexpr Phrase kResult{"Ergebnis", "result"};
constexpr Phrase kFile{"Parameterfile", "configuration file"};
constexpr Phrase kRecord{"Verlauf Nr.", "history no."};
constexpr Phrase kNote{"Hinweis", "note"};
constexpr Phrase kComparison{"Vorgefunden und hinterlassen", "as found and as left"};
constexpr Phrase kFound{"vorgefunden", "as found"};
constexpr Phrase kLeft{"hinterlassen", "as left"};
constexpr Phrase kNotAcknowledged{"(vom Gerät nicht vollständig bestätigt)",
                                  "(not fully acknowledged by the device)"};
constexpr Phrase kReadBack{"Zurückgelesen", "read back"};
constexpr Phrase kReadBackEqual{"alle 16 Wörter wie hinterlassen", "all 16 words as left"};
constexpr Phrase kReadBackDiffers{"weicht ab: %1", "differs: %1"};
constexpr Phrase kMarked{"Abweichungen sind markiert (≠).", "Differences are marked (≠)."};
constexpr Phrase kWords{"Gerätewörter", "device words"};
constexpr Phrase kCalibration{"Kalibrierung", "calibration"};
constexpr Phrase kOffsetReading{"Anzeige ohne Signal (Offset)", "reading without signal (offset)"};
constexpr Phrase kGainReading{"Anzeige mit Kalibriersignal", "reading with calibration signal"};
constexpr Phrase kTests{"Prüfpunkte (erwartet, %1)", "test inputs (expected, %1)"};
constexpr Phrase kContact{"Grenzwert-Kontakt", "limit contact"};
constexpr Phrase kNoRange{"ohne Eingangsbereich keine Prüfpunkte", "no test inputs without an input range"};
constexpr Phrase kName{"Name", "name"};
constexpr Phrase kDate{"Datum", "date"};
constexpr Phrase kSignature{"Unterschrift", "signature"};
constexpr Phrase kNotWritten{"Bericht %1 kann nicht geschrieben werden", "cannot write report %1"};

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString cell(const QString &text, bool header = false)
{
    const char *tag = header ? "th" : "td";
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), esc(text));
}

// A row's four cells: label, as found, as left, the mark; a difference on a coloured ground.
QString markedCells(const SideBySide &r)
{
    const QString open = r.differs ? QStringLiteral("<td style='background-color:#ffe08a'>")
                                   : QStringLiteral("<td>");
    QString html;
    for (const QString &text : {r.label, r.found, r.left, r.differs ? QStringLiteral("≠") : QString()})
        html += open + esc(text) + QStringLiteral("</td>");
    return html;
}

QString sideBySideTable(const QList<SideBySide> &rows)
{
    QString html = QStringLiteral(
        "<table border='1' cellspacing='0' cellpadding='2' width='100%'><tr>");
    html += cell(QString(), true) + cell(say(kFound), true) + cell(say(kLeft), true) +
            cell(QString(), true) + QStringLiteral("</tr>");
    for (const SideBySide &r : rows)
        html += QStringLiteral("<tr>") + markedCells(r) + QStringLiteral("</tr>");
    return html + QStringLiteral("</table>");
}

// The 16 words in two halves side by side, so that the report keeps to one page.
QString wordsTable(const QList<SideBySide> &rows)
{
    const int half = int(rows.size() + 1) / 2;
    QString html = QStringLiteral("<table border='1' cellspacing='0' cellpadding='2' width='100%'><tr>");
    for (int side = 0; side < 2; ++side)
        html += cell(QString(), true) + cell(say(kFound), true) + cell(say(kLeft), true) +
                cell(QString(), true);
    html += QStringLiteral("</tr>");
    for (int i = 0; i < half; ++i) {
        const bool second = i + half < rows.size();
        html += QStringLiteral("<tr>");
        html += markedCells(rows[i]);
        if (second) html += markedCells(rows[i + half]);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString readBackText(const TaskRecord &r)
{
    if (!r.readBack || !r.asLeft) return {};
    QStringList differing;
    for (const SideBySide &w : wordRows(r.asLeft, r.readBack))
        if (w.differs) differing << QStringLiteral("%1 %2 → %3").arg(w.label, w.found, w.left);
    return differing.isEmpty() ? say(kReadBackEqual)
                               : say(kReadBackDiffers).arg(differing.join(QStringLiteral(", ")));
}

QString reportHtml(const TaskRecord &r)
{
    QString html = QStringLiteral("<h2>%1</h2>").arg(esc(say(kTitle)));
    html += QStringLiteral("<table cellpadding='2'>");
    const auto line = [&html](const Phrase &label, const QString &value) {
        html += QStringLiteral("<tr><td><b>%1:</b></td><td>%2</td></tr>")
                    .arg(esc(say(label)), esc(value));
    };
    line(kTime, timeText(r));
    line(kTask, taskTitle(r.task));
    line(kPort, r.device.isEmpty() ? r.portName : r.portName + QStringLiteral(" (") + r.device + u')');
    line(kProgram, r.program);
    line(kResult, resultText(r));
    if (!r.digPath.isEmpty()) line(kFile, r.digPath);
    if (!r.note.isEmpty()) line(kNote, QString(r.note).replace(u'\n', QStringLiteral("; ")));
    line(kRecord, QString::number(r.id));
    const QString readBack = readBackText(r);
    if (!readBack.isEmpty()) line(kReadBack, readBack);
    html += QStringLiteral("</table>");

    html += QStringLiteral("<h3>%1</h3>").arg(esc(say(kComparison)));
    if (r.asLeft && !r.asLeftAcknowledged)
        html += QStringLiteral("<p>%1: %2</p>").arg(esc(say(kLeft)), esc(say(kNotAcknowledged)));
    html += sideBySideTable(configurationRows(r.asFound, r.asLeft, r.rangeIndex));
    html += QStringLiteral("<p>%1</p>").arg(esc(say(kMarked)));

    if (r.offsetReading || r.gainReading) {
        html += QStringLiteral("<h3>%1</h3><table cellpadding='2'>").arg(esc(say(kCalibration)));
        if (r.offsetReading) line(kOffsetReading, QString::number(*r.offsetReading));
        if (r.gainReading) line(kGainReading, QString::number(*r.gainReading));
        html += QStringLiteral("</table>");
    }

    const std::optional<meter::Words> &expected = r.asLeft ? r.asLeft : r.asFound;
    html += QStringLiteral("<h3>%1</h3>")
                .arg(esc(say(kTests).arg(say(r.asLeft ? kLeft : kFound))));
    const QList<TestPoint> points = expected ? testPoints(*expected, r.rangeIndex) : QList<TestPoint>{};
    if (points.isEmpty()) {
        html += QStringLiteral("<p>%1</p>").arg(esc(say(kNoRange)));
    } else {
        html += QStringLiteral("<table border='1' cellspacing='0' cellpadding='3'><tr>") +
                cell(QStringLiteral("%"), true) + cell(T(Text::InputSignal), true) +
                cell(T(Text::Display), true) + cell(say(kContact), true) + QStringLiteral("</tr>");
        for (const TestPoint &p : points)
            html += QStringLiteral("<tr>") + cell(QString::number(p.percent)) + cell(p.input) +
                    cell(p.display) + cell(p.contact) + QStringLiteral("</tr>");
        html += QStringLiteral("</table>");
    }

    html += QStringLiteral("<h3>%1</h3>").arg(esc(say(kWords)));
    html += wordsTable(wordRows(r.asFound, r.asLeft));

    html += QStringLiteral("<p><br/><br/></p><table width='100%' cellpadding='6'><tr>");
    for (const Phrase *p : {&kName, &kDate, &kSignature})
        html += QStringLiteral("<td>%1: ____________________</td>").arg(esc(say(*p)));
    return html + QStringLiteral("</tr></table>");
}

} // namespace

std::unique_ptr<QTextDocument> reportDocument(const TaskRecord &record)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    doc->setDefaultFont(font);
    doc->setHtml(reportHtml(record));
    return doc;
}

void writeReportPdf(const TaskRecord &record, const QString &path)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw Error(say(kNotWritten).arg(path) + QStringLiteral(": no QGuiApplication"));
    const auto doc = reportDocument(record);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // print() lays the text out inside a margin of 2 cm of its own.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(say(kTitle));
        // The program that made the file: the desktop program or zorcfg.
        writer.setCreator(QCoreApplication::applicationName() + u' ' + programVersion());
        doc->print(&writer);
    }
    // Whole or not at all, with every write and the flush checked, as the settings files.
    writeWholeFile(path, bytes);
}

} // namespace zor::report
