// The report's pages: A4 with a footer on each, the PDF's metadata, PDF/A-1b.
#include "report/ReportPages.h"

#include "report/PdfFile.h"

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
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <QTextDocument>
#include <QXmlStreamWriter>
#include <cmath>

namespace zor::report {

namespace {

constexpr Phrase kNotWritten{"Bericht %1 kann nicht geschrieben werden", "cannot write report %1"};
constexpr int kDpi = 300;
const QMarginsF kMargins(20, 15, 20, 12); // [mm]
constexpr double kFooterMm = 8.0;

QByteArray utf16Hex(const QString &text)
{
    QByteArray bytes("\xfe\xff");
    for (QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xff);
    }
    return '<' + bytes.toHex() + '>';
}

// Qt's writer names no author: the document information and the XMP metadata (which PDF/A
// wants to agree) get it.
void addAuthor(PdfFile &pdf, const QString &author)
{
    const int info = pdf.trailerReference("/Info");
    const int metadata = referenceIn(pdf.object(pdf.trailerReference("/Root")), "/Metadata");
    QByteArray infoDictionary = pdf.object(info).trimmed();
    const QByteArray oldMetadata = pdf.object(metadata);
    const qsizetype streamAt = oldMetadata.indexOf("stream\n");
    const qsizetype streamEnd = oldMetadata.lastIndexOf("\nendstream");
    if (author.isEmpty() || !infoDictionary.endsWith(">>") || streamAt < 0 || streamEnd < streamAt)
        return;
    QByteArray xmp = oldMetadata.mid(streamAt + 7, streamEnd - streamAt - 7);
    const qsizetype titleEnd = xmp.indexOf("</dc:title>");
    if (titleEnd < 0) return;
    infoDictionary.insert(infoDictionary.size() - 2, "/Author " + utf16Hex(author) + '\n');
    pdf.setObject(info, infoDictionary + '\n');
    QByteArray creator;
    {
        QXmlStreamWriter xml(&creator);
        xml.writeStartElement(QStringLiteral("dc:creator"));
        xml.writeStartElement(QStringLiteral("rdf:Seq"));
        xml.writeTextElement(QStringLiteral("rdf:li"), author);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xmp.insert(titleEnd + 11, "\n      " + creator);
    pdf.setObject(metadata, "<<\n/Type /Metadata /Subtype /XML\n/Length " +
                                QByteArray::number(xmp.size()) + "\n>>\nstream\n" + xmp +
                                "\nendstream\n");
}

// Qt's writer embeds each font as a subset and tags the subset's name ("QWAAAA+DejaVuSans") in
// its font descriptor only; PDF wants the same name as the BaseFont of the font and of the
// composite font above it, where readers (pdffonts) look for the tag.
void tagSubsetFonts(PdfFile &pdf)
{
    static const QRegularExpression fontName(QStringLiteral("/FontName\\s*/([A-Z]{6})\\+(\\S+)"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/(\\S+)"));
    const auto setBaseFont = [&pdf](int number, const QString &name) {
        const QString dictionary = QString::fromLatin1(pdf.object(number));
        const auto m = baseFont.match(dictionary);
        if (!m.hasMatch()) return;
        pdf.setObject(
            number, (dictionary.left(m.capturedStart(1)) + name + dictionary.mid(m.capturedEnd(1)))
                        .toLatin1());
    };
    QMap<int, QString> tagged; // font → its tagged name
    for (const int number : pdf.numbers()) {
        const int descriptor = referenceIn(pdf.object(number), "/FontDescriptor");
        const auto m = fontName.match(QString::fromLatin1(pdf.object(descriptor)));
        if (descriptor == 0 || !m.hasMatch()) continue;
        tagged.insert(number, m.captured(1) + u'+' + m.captured(2));
        setBaseFont(number, tagged.value(number));
    }
    for (const int number : pdf.numbers()) {
        const int descendant = referenceIn(pdf.object(number), "/DescendantFonts");
        if (tagged.contains(descendant)) setBaseFont(number, tagged.value(descendant));
    }
}

// A paragraph that would cross a page's end begins the next page instead: Qt draws the last line
// a paragraph has on a page once more, clipped away, on top of the next page where the
// paragraph goes on, and text extraction finds it twice. Table rows move whole already; a
// paragraph taller than a page stays as it is.
void keepParagraphsWhole(QTextDocument &document)
{
    const double height = document.pageSize().height();
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    QTextBlockFormat nextPage;
    nextPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // One page's end at a time: moving a paragraph moves everything after it.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextCursor(block).currentTable()) continue;
        const QRectF r = layout->blockBoundingRect(block);
        if (r.height() >= height ||
            std::floor(r.top() / height) == std::floor((r.bottom() - 1) / height))
            continue;
        QTextCursor(block).mergeBlockFormat(nextPage);
        // The layout after a change is made lazily and, seen from here, not always whole.
        document.markContentsDirty(0, document.characterCount());
    }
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
            keepParagraphsWhole(*part.document);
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
    // The file as Qt wrote it where it has not the shape Qt writes.
    if (auto pdf = PdfFile::parse(bytes)) {
        addAuthor(*pdf, metadata.author);
        tagSubsetFonts(*pdf);
        bytes = pdf->bytes();
    }
    // Whole or not at all, with every write and the flush checked, as the settings files.
    writeWholeFile(path, bytes);
}

} // namespace zor::report
