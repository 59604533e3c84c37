// The report's content: HTML for a record and for a series, in the current language.
#include "report/ServiceReport.h"

#include "history/Check.h"
#include "history/WordView.h"
#include "report/ReportPages.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QFileInfo>
#include <QFont>
#include <QTextDocument>

namespace zor::report {

using namespace history;

namespace {

// Each text is given in German, then in English; say gives the one for the current language.
constexpr Phrase kTitle{"Servicebericht ZOR 48x24", "Service Report ZOR 48x24"};
constexpr Phrase kSeriesTitle{"Serienbericht ZOR 48x24", "Series Report ZOR 48x24"};
constexpr Phrase kNumber{"Bericht Nr. %1", "Report No. %1"};
constexpr Phrase kRevision{"Revision %1", "Revision %1"};
constexpr Phrase kTextVersion{"Textfassung", "Text version"};
constexpr Phrase kOwnText{"Revision 1, bei der Aufgabe erfasst", "revision 1, recorded with the task"};
// %1 revision, %2 time, %3 user, %4 computer, %5 its global id
constexpr Phrase kLaterText{"Revision %1, ergänzt %2 von %3 auf %4 (Fassung %5); der Eintrag "
                            "selbst ist unverändert",
                            "revision %1, completed %2 by %3 on %4 (version %5); the record "
                            "itself is unchanged"};
constexpr Phrase kSeriesNumbers{"Berichte Nr. %1 bis %2", "Reports No. %1 to %2"};
constexpr Phrase kVerdict{"Prüfergebnis", "Verdict"};
constexpr Phrase kAgainst{"gegen die Parameterdatei %1", "against the configuration file %1"};
constexpr Phrase kAgainstWindow{"gegen die Konfiguration im Programm",
                                "against the configuration in the program"};
constexpr Phrase kAgainstWords{"gegen die geschriebenen Wörter", "against the words written"};
constexpr Phrase kJob{"Messstelle und Auftrag", "Instrument and Job"};
constexpr Phrase kTag{"Messstelle (Tag)", "Tag"};
constexpr Phrase kSerial{"Seriennummer des Geräts", "Meter serial number"};
constexpr Phrase kCustomer{"Kunde", "Customer"};
constexpr Phrase kLocation{"Ort", "Location"};
constexpr Phrase kTechnician{"Techniker", "Technician"};
constexpr Phrase kCompany{"Firma", "Company"};
constexpr Phrase kTaskHeading{"Aufgabe", "Task"};
constexpr Phrase kTime{"Datum und Uhrzeit", "Date and time"};
constexpr Phrase kTask{"Aufgabe", "Task"};
constexpr Phrase kPort{"Schnittstelle und Gerät", "Port and device"};
constexpr Phrase kProgram{"Programm", "Program"};
constexpr Phrase kResult{"Ergebnis", "Result"};
constexpr Phrase kFile{"Parameterdatei", "Configuration file"};
constexpr Phrase kNote{"Hinweis", "Note"};
constexpr Phrase kComparison{"Konfiguration: vorgefunden und hinterlassen",
                             "Configuration as Found and as Left"};
constexpr Phrase kFound{"vorgefunden", "as found"};
constexpr Phrase kLeft{"hinterlassen", "as left"};
constexpr Phrase kNotAcknowledged{"(vom Gerät nicht vollständig bestätigt)",
                                  "(not fully acknowledged by the device)"};
constexpr Phrase kReadBack{"Zurückgelesen", "Read back"};
constexpr Phrase kReadBackEqual{"alle 16 Wörter wie hinterlassen", "all 16 words as left"};
constexpr Phrase kReadBackDiffers{"weicht ab: %1", "differs: %1"};
constexpr Phrase kMarked{"Abweichungen sind mit ≠ markiert.", "Differences are marked with ≠."};
constexpr Phrase kWords{"Gerätewörter", "Device Words"};
constexpr Phrase kCalibration{"Kalibrierung", "Calibration"};
constexpr Phrase kOffsetReading{"Anzeige ohne Signal (Offset)", "Reading without signal (offset)"};
constexpr Phrase kGainReading{"Anzeige mit Kalibriersignal", "Reading with calibration signal"};
constexpr Phrase kReference{"Referenznormal", "Reference standard"};
constexpr Phrase kReferenceDue{"fällig zur Kalibrierung am", "calibration due"};
constexpr Phrase kTests{"Prüfpunkte", "Test Inputs"};
constexpr Phrase kTestPoint{"Prüfpunkt", "Test point"};
constexpr Phrase kContact{"Kontakt", "Contact"};
constexpr Phrase kComputed{
    "Anzeige und Kontakt berechnet aus den Wörtern, die das Gerät verwendet: Nullpunkt (Wort 1), "
    "Steigung (Wort 3), Dezimalpunkt und Polarität, die Schwellen in Geräte-Einheiten (Wörter 6 "
    "und 7) mit der Kalibrierung (Wörter 0 und 2); für ein richtig kalibriertes Gerät. Eingang "
    "(1) bis Eingang (2) der Konfiguration bei 0, 25, 50, 75 und 100 %, dann die Eingänge, an "
    "denen der Kontakt schaltet.",
    "Display and contact computed from the words the meter uses: zero (word 1), slope (word 3), "
    "decimal point and polarity, the thresholds in the meter's units (words 6 and 7) with the "
    "calibration (words 0 and 2); for a correctly calibrated meter. Input (1) to input (2) of "
    "the configuration at 0, 25, 50, 75 and 100 %, then the inputs at which the contact "
    "switches."};
constexpr Phrase kNoRange{"ohne Eingangsbereich keine Prüfpunkte",
                          "no test inputs without an input range"};
constexpr Phrase kName{"Name", "Name"};
constexpr Phrase kDate{"Datum", "Date"};
constexpr Phrase kSignature{"Unterschrift", "Signature"};
constexpr Phrase kRecords{"%1 Aufgaben: %2 bestanden, %3 nicht bestanden, %4 nicht geprüft.",
                          "%1 tasks: %2 passed, %3 failed, %4 not checked."};
constexpr Phrase kRecordNumber{"Nr.", "No."};
constexpr Phrase kPage{"Seite %1 von %2", "Page %1 of %2"};

const QString kNone = QStringLiteral("—");

QString esc(const QString &text)
{
    // Every text taken from a record or a phrase passes through here before it goes into the HTML,
    // so a "<" or "&" in a tag or a note shows as written.
    return text.toHtmlEscaped();
}

// The report's headings and labels begin with a capital, as an English title does.
QString capitalised(QString text)
{
    // Only the first character changes; an empty text stays empty.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QString cell(const QString &text, bool header = false)
{
    const char *tag = header ? "th" : "td";
    // The text is escaped here, so callers pass it raw.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), esc(text));
}

QString heading(const Phrase &p)
{
    return QStringLiteral("<h3>%1</h3>").arg(esc(say(p)));
}

// The shared opening of every bordered table: no spacing between cells and the full page width.
const char *const kTable = "<table border='1' cellspacing='0' cellpadding='3' width='100%'>";

// The cells of a row, then the mark of a difference: a sign beside the bold text.
QString markedRow(const QStringList &cells, bool differs)
{
    // The row gets one cell more than it is given, the mark cell, so every header of these tables
    // ends with an empty cell above it.
    QString html = QStringLiteral("<tr>");
    for (const QString &text : cells)
        html += differs ? QStringLiteral("<td><b>%1</b></td>").arg(esc(text)) : cell(text);
    return html + cell(differs ? QStringLiteral("≠") : QString()) + QStringLiteral("</tr>");
}

QString sideBySideTable(const QList<SideBySide> &rows)
{
    // Header row: an empty corner, found, left, and an empty cell above the mark column.
    QString html = QLatin1String(kTable) + QStringLiteral("<tr>") + cell(QString(), true) +
                   cell(capitalised(say(kFound)), true) + cell(capitalised(say(kLeft)), true) +
                   cell(QString(), true) + QStringLiteral("</tr>");
    for (const SideBySide &r : rows)
        html += markedRow({capitalised(r.label), r.found, r.left}, r.differs);
    return html + QStringLiteral("</table>");
}

// The 16 words in two halves side by side.
QString wordsTable(const QList<SideBySide> &rows)
{
    // half rounds up: 16 rows give 8 on each side; 15 give 8 on the left and 7 on the right, so
    // the last line has no right half.
    const int half = int(rows.size() + 1) / 2;
    QString html = QLatin1String(kTable) + QStringLiteral("<tr>");
    for (int side = 0; side < 2; ++side)
        html += cell(QString(), true) + cell(capitalised(say(kFound)), true) +
                cell(capitalised(say(kLeft)), true) + cell(QString(), true);
    html += QStringLiteral("</tr>");
    for (int i = 0; i < half; ++i) {
        QString both = markedRow({capitalised(rows[i].label), rows[i].found, rows[i].left},
                                 rows[i].differs);
        // Row i is paired with row i + half on the same line.
        if (i + half < rows.size()) {
            const SideBySide &r = rows[i + half];
            // Joins two rows into one: the left row loses its closing tag, and the right one its
            // opening "<tr>" of 4 characters.
            both.chop(5); // "</tr>"
            both += markedRow({capitalised(r.label), r.found, r.left}, r.differs).mid(4);
        }
        html += both;
    }
    return html + QStringLiteral("</table>");
}

QString testTable(const QList<TestRow> &rows)
{
    QString html = QLatin1String(kTable);
    // Two header rows: the first spans found and left over two columns each, and the second names
    // display and contact under each of them; test point, input and mark stay empty in the second.
    html += QStringLiteral("<tr>") + cell(say(kTestPoint), true) +
            cell(capitalised(T(Text::InputSignal)), true) +
            QStringLiteral("<th colspan='2'>%1</th><th colspan='2'>%2</th>")
                .arg(esc(capitalised(say(kFound))), esc(capitalised(say(kLeft)))) +
            cell(QString(), true) + QStringLiteral("</tr><tr>") + cell(QString(), true) +
            cell(QString(), true);
    for (int side = 0; side < 2; ++side)
        html += cell(capitalised(T(Text::Display)), true) + cell(say(kContact), true);
    html += cell(QString(), true) + QStringLiteral("</tr>");
    // Each row: test point, input, found display and contact, left display and contact, then the
    // mark.
    for (const TestRow &r : rows)
        html += markedRow({r.what, r.input, r.foundDisplay, r.foundContact, r.leftDisplay,
                           r.leftContact},
                          r.differs);
    return html + QStringLiteral("</table>");
}

// Label and value lines; empty values are left out.
class Lines
{
public:
    void add(const Phrase &label, const QString &value)
    {
        // An empty value leaves out the whole line, label included.
        if (!value.isEmpty())
            m_html += QStringLiteral("<tr><td><b>%1:</b></td><td>%2</td></tr>")
                          .arg(esc(say(label)), esc(value));
    }
    QString html() const
    {
        // No lines give an empty string rather than an empty table, so callers can test
        // html().isEmpty().
        return m_html.isEmpty() ? QString()
                                : QStringLiteral("<table cellpadding='2'>") + m_html +
                                      QStringLiteral("</table>");
    }

private:
    QString m_html;
};

QString readBackText(const TaskRecord &r)
{
    // Empty unless both the words read back and the words left exist; an empty result drops the
    // line through Lines::add.
    if (!r.readBack || !r.asLeft) return {};
    QStringList differing;
    for (const SideBySide &w : wordRows(r.asLeft, r.readBack))
        if (w.differs) differing << QStringLiteral("%1 %2 → %3").arg(w.label, w.found, w.left);
    return differing.isEmpty() ? say(kReadBackEqual)
                               : say(kReadBackDiffers).arg(differing.join(QStringLiteral(", ")));
}

QString againstText(const TaskRecord &r)
{
    // Without an expected configuration the check is against the words written; with one, against
    // the file digPath names, or against the program's configuration when digPath is empty.
    if (!r.expected) return say(kAgainstWords);
    if (r.digPath.isEmpty()) return say(kAgainstWindow);
    return say(kAgainst).arg(QFileInfo(r.digPath).fileName());
}

QString verdictHtml(const TaskRecord &r)
{
    const Check check = checkOf(r);
    // The verdict line comes right after the title block: bold, 20 pt, with its label upper-cased
    // after escaping.
    QString html =
        QStringLiteral("<p style='font-size:20pt'><b>%1: %2</b></p>")
            .arg(esc(say(kVerdict)).toUpper(), esc(verdictText(check.verdict)));
    // A record that was not checked shows only the reason, without the "against" line or a list of
    // differences.
    if (check.verdict == Verdict::NotChecked) {
        html += QStringLiteral("<p>%1</p>").arg(esc(capitalised(check.why)));
        return html;
    }
    html += QStringLiteral("<p>%1</p>").arg(esc(capitalised(againstText(r))));
    if (!check.differences.isEmpty()) {
        html += QStringLiteral("<ul>");
        for (const QString &line : check.differences)
            html += QStringLiteral("<li>≠ %1</li>").arg(esc(line));
        html += QStringLiteral("</ul>");
    }
    return html;
}

// The record's report number, or its number in the history when it has none.
QString numberOf(const TaskRecord &r)
{
    return r.reportNumber().isEmpty() ? QString::number(r.id) : r.reportNumber();
}

QString textVersionText(const TaskRecord &r)
{
    // No later text version: the text recorded with the task, revision 1.
    if (!r.text) return say(kOwnText);
    const TextVersion &v = *r.text;
    return say(kLaterText).arg(v.revision).arg(timeText(v.timeUtc, v.utcOffsetS), v.user, v.host,
                                                v.id);
}

QString jobHtml(const TaskRecord &r)
{
    const JobInfo &job = r.job;
    Lines lines;
    lines.add(kTag, job.tag);
    lines.add(kSerial, job.serialNumber);
    lines.add(kCustomer, job.customer);
    lines.add(kLocation, job.location);
    lines.add(kTechnician, job.technician);
    lines.add(kCompany, job.company);
    // No job data and no later text version drop the whole section; whenever the section is shown,
    // the text version line is in it.
    if (lines.html().isEmpty() && !r.text) return {};
    lines.add(kTextVersion, textVersionText(r));
    return heading(kJob) + lines.html();
}

QString calibrationHtml(const TaskRecord &r)
{
    // The section appears only for an offset reading, a gain reading or a reference standard; a
    // due date alone does not make one.
    if (!r.offsetReading && !r.gainReading && r.job.reference.isEmpty()) return {};
    Lines lines;
    if (r.offsetReading) lines.add(kOffsetReading, QString::number(*r.offsetReading));
    if (r.gainReading) lines.add(kGainReading, QString::number(*r.gainReading));
    lines.add(kReference, r.job.reference);
    lines.add(kReferenceDue, r.job.referenceDue);
    return heading(kCalibration) + lines.html();
}

QString reportHtml(const TaskRecord &r)
{
    // Title, then number, revision and time on one line, separated by middle dots.
    QString html = QStringLiteral("<h2>%1</h2><p>%2 · %3 · %4</p>")
                       .arg(esc(say(kTitle)), esc(say(kNumber).arg(numberOf(r))),
                            esc(say(kRevision).arg(r.revision())), esc(timeText(r)));
    html += verdictHtml(r);
    html += jobHtml(r);

    html += heading(kTaskHeading);
    Lines task;
    task.add(kTime, timeText(r));
    task.add(kTask, taskTitle(r.task));
    // The port alone, or "port (device)" when a device is named.
    task.add(kPort, r.device.isEmpty() ? r.portName
                                       : r.portName + QStringLiteral(" (") + r.device + u')');
    task.add(kProgram, r.program);
    task.add(kResult, resultText(r));
    task.add(kFile, r.digPath);
    // Line breaks in the note become "; ", so the note stays in one table cell.
    task.add(kNote, QString(r.note).replace(u'\n', QStringLiteral("; ")));
    task.add(kReadBack, readBackText(r));
    html += task.html();

    html += heading(kComparison);
    // The notice appears only when there are words left that the device did not fully acknowledge.
    if (r.asLeft && !r.asLeftAcknowledged)
        html += QStringLiteral("<p>%1 %2</p>")
                    .arg(esc(capitalised(say(kLeft))), esc(say(kNotAcknowledged)));
    html += sideBySideTable(configurationRows(r.asFound, r.asLeft, r.rangeIndex));
    html += QStringLiteral("<p>%1</p>").arg(esc(say(kMarked)));

    html += heading(kTests);
    const QList<TestRow> tests = testRows(r.asFound, r.asLeft, r.rangeIndex);
    // Without rows, the note about the missing input range takes the place of both the table and
    // the explanation under it.
    if (tests.isEmpty())
        html += QStringLiteral("<p>%1</p>").arg(esc(capitalised(say(kNoRange))));
    else
        html += testTable(tests) + QStringLiteral("<p>%1</p>").arg(esc(say(kComputed)));

    html += calibrationHtml(r);

    html += heading(kWords);
    html += wordsTable(wordRows(r.asFound, r.asLeft));

    // Two empty lines, then a borderless row of name, date and signature fields to be filled in by
    // hand.
    html += QStringLiteral("<p><br/><br/></p><table width='100%' cellpadding='6'><tr>");
    for (const Phrase *p : {&kName, &kDate, &kSignature})
        html += QStringLiteral("<td>%1: ____________________</td>").arg(esc(say(*p)));
    return html + QStringLiteral("</tr></table>");
}

QString seriesHtml(const QList<TaskRecord> &records)
{
    QString html = QStringLiteral("<h2>%1</h2>").arg(esc(say(kSeriesTitle)));
    // The range names the first and the last record in list order, not the lowest and the highest
    // numbers; an empty list gives no range line.
    if (!records.isEmpty())
        html += QStringLiteral("<p>%1</p>")
                    .arg(esc(say(kSeriesNumbers)
                                 .arg(numberOf(records.first()), numberOf(records.last()))));
    // One counter per verdict, indexed by the Verdict's integer value, which must be 0, 1 or 2.
    int counts[3] = {0, 0, 0};
    QString rows;
    // The rows are gathered first, so the summary line with the counts can stand above the table.
    for (const TaskRecord &r : records) {
        const Verdict verdict = checkOf(r).verdict;
        ++counts[int(verdict)];
        rows += QStringLiteral("<tr>") + cell(numberOf(r)) + cell(timeText(r)) +
                cell(taskTitle(r.task)) + cell(r.job.tag) + cell(r.job.serialNumber) +
                cell(QFileInfo(r.digPath).fileName()) + cell(verdictText(verdict)) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("<p><b>%1</b></p>")
                .arg(esc(say(kRecords)
                             .arg(records.size())
                             .arg(counts[int(Verdict::Passed)])
                             .arg(counts[int(Verdict::Failed)])
                             .arg(counts[int(Verdict::NotChecked)])));
    html += QLatin1String(kTable) + QStringLiteral("<tr>");
    // These header cells match the row cells in order: number, time, task, tag, serial, file name
    // and verdict.
    for (const Phrase *p : {&kRecordNumber, &kTime, &kTask, &kTag, &kSerial, &kFile, &kVerdict})
        html += cell(say(*p), true);
    return html + QStringLiteral("</tr>") + rows + QStringLiteral("</table>");
}

std::unique_ptr<QTextDocument> document(const QString &html)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // DejaVu Sans at 8 pt, with a sans-serif hint so that font matching picks another sans font
    // where it is missing.
    font.setPointSize(8);
    // Letters stay letters: no ligature makes "fi" or "ff" one glyph, so the text found by a
    // search or copied out of the PDF is the text written.
    font.setStyleStrategy(QFont::PreferNoShaping);
    doc->setDefaultFont(font);
    doc->setHtml(html);
    return doc;
}

// "Max Muster, Muster GmbH": who made the report, for the PDF's author.
QString authorOf(const JobInfo &job)
{
    QStringList parts;
    // Technician, then company, each trimmed, blanks left out; when both are blank the text is
    // empty, and writePdf then names no author.
    for (const QString &part : {job.technician, job.company})
        if (!part.trimmed().isEmpty()) parts << part.trimmed();
    return parts.join(QStringLiteral(", "));
}

QString footer(const QString &label)
{
    // kPage keeps its %1 and %2 for writePdf, which fills in the page number and the page count.
    return label + QStringLiteral(" · ") + say(kPage);
}

} // namespace

std::unique_ptr<QTextDocument> reportDocument(const TaskRecord &record)
{
    return document(reportHtml(record));
}

std::unique_ptr<QTextDocument> seriesDocument(const QList<TaskRecord> &records)
{
    return document(seriesHtml(records));
}

void writeReportPdf(const TaskRecord &record, const QString &path)
{
    std::vector<PdfPart> parts;
    // A single part: the record's report, with its number in the footer.
    parts.push_back({reportDocument(record), footer(say(kNumber).arg(numberOf(record)))});
    writePdf(parts, {say(kTitle) + u' ' + say(kNumber).arg(numberOf(record)), authorOf(record.job)},
             path);
}

void writeSeriesPdf(const QList<TaskRecord> &records, const QString &path)
{
    std::vector<PdfPart> parts;
    QStringList authors;
    // An empty list gives an empty series label, so the title ends in a space and the footer
    // begins with " · ".
    const QString series = records.isEmpty() ? QString()
                                             : say(kSeriesNumbers)
                                                   .arg(numberOf(records.first()),
                                                        numberOf(records.last()));
    // The overview comes first, then each record's report on pages of its own, all numbered
    // through the whole PDF.
    parts.push_back({seriesDocument(records), footer(series)});
    for (const TaskRecord &r : records) {
        parts.push_back({reportDocument(r), footer(say(kNumber).arg(numberOf(r)))});
        const QString author = authorOf(r.job);
        // Distinct authors in the order first seen, joined with "; " for the PDF's author.
        if (!author.isEmpty() && !authors.contains(author)) authors << author;
    }
    writePdf(parts, {say(kSeriesTitle) + u' ' + series, authors.join(QStringLiteral("; "))},
             path);
}

} // namespace zor::report
