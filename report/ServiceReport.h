#pragma once

#include "history/TaskRecord.h"

#include <QList>
#include <QString>
#include <memory>

class QTextDocument;

namespace zor::report {

// The service report of a record, in the current language: title, report number, the revision
// of its texts and time with its UTC offset, the verdict against the file in large type, the
// instrument and job with the text version they come from, the task,
// the configuration as found beside as left (zero display and slope included) with the
// differences marked, what the meter displays and its contact does at test inputs across the
// configured span as found and as left, the calibration readings with the reference standard,
// the words, and lines for name and signature. Needs a QGuiApplication (fonts).
std::unique_ptr<QTextDocument> reportDocument(const history::TaskRecord &record);
// The first page of a series: one line per record with its instrument and verdict.
std::unique_ptr<QTextDocument> seriesDocument(const QList<history::TaskRecord> &records);

// The report as an A4 PDF (PDF/A-1b), "page x of y" on every page, with title, author (the
// technician and company, when given) and the program that made it; written atomically.
// Throws zor::Error naming the file.
void writeReportPdf(const history::TaskRecord &record, const QString &path);
// Several records in one PDF: the series page, then each record's report.
void writeSeriesPdf(const QList<history::TaskRecord> &records, const QString &path);

} // namespace zor::report
