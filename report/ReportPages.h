#pragma once

#include <QString>
#include <memory>
#include <vector>

class QTextDocument;

namespace zor::report {

// A document that begins on a page of its own; its pages carry footer with "%1" the page
// number and "%2" the number of pages of the whole PDF.
struct PdfPart
{
    std::unique_ptr<QTextDocument> document;
    QString footer;
};

struct PdfMetadata
{
    QString title;
    QString author; // empty: none
};

// The parts on A4 pages of a PDF/A-1b file, written whole or not at all. Throws zor::Error
// naming the file.
void writePdf(const std::vector<PdfPart> &parts, const PdfMetadata &metadata, const QString &path);

} // namespace zor::report
