// The report's pages: A4 with a footer on each, the PDF's metadata, PDF/A-1b.
#include "report/ReportPages.h"

#include "platform/Error.h"
#include "platform/FileWrite.h"
#include "platform/Version.h"
#include "texts/Phrase.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QXmlStreamWriter>

namespace zor::report {

namespace {

constexpr Phrase kNotWritten{"Bericht %1 kann nicht geschrieben werden", "cannot write report %1"};
constexpr int kDpi = 300;
const QMarginsF kMargins(20, 15, 20, 12); // [mm]
constexpr double kFooterMm = 8.0;

// The object "n 0 obj" of a PDF: where its dictionary begins and where it ends.
struct PdfObject
{
    qsizetype start = -1; // at "<<"
    qsizetype end = -1;   // at "endobj"
};

PdfObject findObject(const QByteArray &pdf, const QByteArray &number)
{
    const QByteArray head = '\n' + number + " 0 obj\n";
    const qsizetype at = pdf.indexOf(head);
    if (at < 0) return {};
    return {at + head.size(), pdf.indexOf("endobj", at)};
}

// "/Info 1 0 R" → "1"
QByteArray reference(const QByteArray &dictionary, const QByteArray &key)
{
    const qsizetype at = dictionary.indexOf(key + ' ');
    if (at < 0) return {};
    const qsizetype from = at + key.size() + 1;
    return dictionary.mid(from, dictionary.indexOf(' ', from) - from).trimmed();
}

QByteArray utf16Hex(const QString &text)
{
    QByteArray bytes("\xfe\xff");
    for (QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xff);
    }
    return '<' + bytes.toHex() + '>';
}

QByteArray xrefEntry(qsizetype offset)
{
    return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
}

// Qt's writer names no author: an incremental update gives the document information and the
// XMP metadata (which PDF/A wants to agree) the author. The PDF as it was when it does not
// have the shape Qt writes.
QByteArray withAuthor(const QByteArray &pdf, const QString &author)
{
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (author.isEmpty() || trailerAt < 0 || startxrefAt < trailerAt) return pdf;
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    const QByteArray previous = pdf.mid(startxrefAt + 9).trimmed().split('\n').value(0).trimmed();
    const QByteArray infoNumber = reference(trailer, "/Info");
    const QByteArray rootNumber = reference(trailer, "/Root");
    const PdfObject info = findObject(pdf, infoNumber);
    const PdfObject root = findObject(pdf, rootNumber);
    if (info.start < 0 || root.start < 0) return pdf;
    const QByteArray metadataNumber =
        reference(pdf.mid(root.start, root.end - root.start), "/Metadata");
    const PdfObject metadata = findObject(pdf, metadataNumber);
    if (metadata.start < 0) return pdf;

    QByteArray infoDictionary = pdf.mid(info.start, info.end - info.start).trimmed();
    if (!infoDictionary.endsWith(">>")) return pdf;
    infoDictionary.insert(infoDictionary.size() - 2, "/Author " + utf16Hex(author) + '\n');

    const QByteArray oldObject = pdf.mid(metadata.start, metadata.end - metadata.start);
    const qsizetype streamAt = oldObject.indexOf("stream\n");
    const qsizetype streamEnd = oldObject.lastIndexOf("\nendstream");
    const qsizetype titleEnd = oldObject.indexOf("</dc:title>");
    if (streamAt < 0 || streamEnd < streamAt || titleEnd < 0) return pdf;
    QByteArray creator;
    {
        QXmlStreamWriter xml(&creator);
        xml.writeStartElement(QStringLiteral("dc:creator"));
        xml.writeStartElement(QStringLiteral("rdf:Seq"));
        xml.writeTextElement(QStringLiteral("rdf:li"), author);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    QByteArray xmp = oldObject.mid(streamAt + 7, streamEnd - streamAt - 7);
    xmp.insert(xmp.indexOf("</dc:title>") + 11, "\n      " + creator);

    QByteArray update = pdf;
    if (!update.endsWith('\n')) update += '\n';
    const qsizetype infoAt = update.size();
    update += infoNumber + " 0 obj\n" + infoDictionary + "\nendobj\n";
    const qsizetype metadataAt = update.size();
    update += metadataNumber + " 0 obj\n<<\n/Type /Metadata /Subtype /XML\n/Length " +
              QByteArray::number(xmp.size()) + "\n>>\nstream\n" + xmp + "\nendstream\nendobj\n";
    const qsizetype xrefAt = update.size();
    update += "xref\n" + infoNumber + " 1\n" + xrefEntry(infoAt) + metadataNumber + " 1\n" +
              xrefEntry(metadataAt);
    QByteArray newTrailer = trailer;
    newTrailer.insert(newTrailer.indexOf("<<") + 2, "\n/Prev " + previous);
    update += newTrailer + "startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

} // namespace

void writePdf(const std::vector<PdfPart> &parts, const PdfMetadata &metadata, const QString &path)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw Error(say(kNotWritten).arg(path) + QStringLiteral(": no QGuiApplication"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // The archival form: fonts embedded, colours defined, metadata as XMP too.
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(kMargins, QPageLayout::Millimeter);
        writer.setResolution(kDpi);
        writer.setTitle(metadata.title);
        // The program that made the file: the desktop program or zorcfg.
        writer.setCreator(QCoreApplication::applicationName() + u' ' + programVersion());

        QPainter painter(&writer);
        const double mm = kDpi / 25.4;
        const QRectF body(0, 0, writer.width(), writer.height() - kFooterMm * mm);
        int pages = 0;
        for (const PdfPart &part : parts) {
            part.document->documentLayout()->setPaintDevice(&writer);
            // With a page height the layout moves a line or a table row that would cross a page's
            // end onto the next page: each page is drawn whole from its own part.
            part.document->setPageSize(body.size());
            pages += part.document->pageCount();
        }
        QFont footerFont = parts.empty() ? QFont() : parts.front().document->defaultFont();
        int page = 0;
        for (const PdfPart &part : parts) {
            for (int i = 0; i < part.document->pageCount(); ++i) {
                if (page++ > 0) writer.newPage();
                painter.save();
                painter.translate(0, -i * body.height());
                part.document->drawContents(
                    &painter, QRectF(0, i * body.height(), body.width(), body.height()));
                painter.restore();
                painter.setFont(footerFont);
                painter.drawText(QRectF(0, body.bottom(), body.width(), kFooterMm * mm),
                                 Qt::AlignRight | Qt::AlignBottom,
                                 part.footer.arg(page).arg(pages));
            }
        }
    }
    // Whole or not at all, with every write and the flush checked, as the settings files.
    writeWholeFile(path, withAuthor(bytes, metadata.author));
}

} // namespace zor::report
