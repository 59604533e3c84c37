#pragma once

#include "history/TaskRecord.h"

#include <QString>
#include <memory>

class QTextDocument;

namespace zor::report {

// The service report of a record, in the current language: date and time, port and device,
// as found beside as left with the differences marked, the calibration readings, the display
// and contact expected for five test inputs, and lines for name and signature. Needs a
// QGuiApplication (fonts).
std::unique_ptr<QTextDocument> reportDocument(const history::TaskRecord &record);
// The report as an A4 PDF, written atomically. Throws zor::Error naming the file.
void writeReportPdf(const history::TaskRecord &record, const QString &path);

} // namespace zor::report
