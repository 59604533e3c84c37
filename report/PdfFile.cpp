/*
 * Takes a PDF with one classic cross-reference table apart into its numbered objects and puts it
 * back together. parse finds startxref, reads the table's in-use entries and the trailer, keeps
 * the bytes before the first object as the header, and cuts each object at the next one's offset.
 * bytes writes the header, then the objects in their parsed order with any added ones after, then
 * a new table and the trailer with /Size renewed. Every object is read and written as generation
 * 0.
 */
#include "report/PdfFile.h"

#include <QRegularExpression>
#include <algorithm>

namespace zor::report {

namespace {

QByteArray xrefEntry(qsizetype offset)
{
    // An entry is 20 bytes: offset 15 gives "0000000015 00000 n " and a newline.
    return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
}

} // namespace

int referenceIn(const QByteArray &dictionary, const QByteArray &key)
{
    // Only generation 0 references match.
    const QRegularExpression reference(QRegularExpression::escape(QString::fromLatin1(key)) +
                                       QStringLiteral("\\s*\\[?\\s*(\\d+)\\s+0\\s+R"));
    const auto m = reference.match(QString::fromLatin1(dictionary));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

std::optional<PdfFile> PdfFile::parse(const QByteArray &pdf)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) return std::nullopt;
    bool ok = false;
    const qsizetype xref = pdf.mid(startxref + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    // The offset must lie before startxref and point at the "xref" keyword.
    if (!ok || xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref")) return std::nullopt;
    const qsizetype trailer = pdf.indexOf("trailer", xref);
    if (trailer < 0 || trailer > startxref) return std::nullopt;

    // The table's sections: "first count" lines, each followed by count entries of 20 bytes.
    QMap<qsizetype, int> byOffset;
    const QList<QByteArray> lines = pdf.mid(xref, trailer - xref).split('\n');
    for (qsizetype i = 1, number = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(' ');
        if (fields.size() == 2) {
            number = fields[0].toInt();
            continue;
        }
        // Keyed by offset, so the map runs in file order; free entries still advance the number.
        if (fields.size() == 3 && fields[2] == "n") byOffset.insert(fields[0].toLongLong(), int(number));
        if (fields.size() == 3) ++number;
    }
    if (byOffset.isEmpty()) return std::nullopt;

    PdfFile file;
    file.m_header = pdf.left(byOffset.firstKey());
    file.m_trailer = pdf.mid(trailer + 7, startxref - trailer - 7).trimmed();
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    // No /Size gives 0, which the check below rejects.
    file.m_size = size.match(QString::fromLatin1(file.m_trailer)).captured(1).toInt();
    const QList<qsizetype> offsets = byOffset.keys();
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        const int number = byOffset.value(offsets[i]);
        const QByteArray head = QByteArray::number(number) + " 0 obj\n";
        // An object runs to the next one's offset, and the last one to the table; bytes after
        // "endobj" are dropped.
        const qsizetype end = i + 1 < offsets.size() ? offsets[i + 1] : xref;
        const QByteArray whole = pdf.mid(offsets[i], end - offsets[i]);
        const qsizetype endobj = whole.lastIndexOf("endobj");
        // Rejects a number that differs from the table's, or a generation other than 0.
        if (!whole.startsWith(head) || endobj < 0) return std::nullopt;
        file.m_objects.insert(number, whole.mid(head.size(), endobj - head.size()));
        file.m_order << number;
    }
    if (file.m_size <= *std::max_element(file.m_order.begin(), file.m_order.end()))
        return std::nullopt;
    return file;
}

int PdfFile::trailerReference(const QByteArray &key) const
{
    return referenceIn(m_trailer, key);
}

QByteArray PdfFile::bytes() const
{
    QByteArray out = m_header;
    QMap<int, qsizetype> offsets;
    // Objects added through setObject follow the parsed ones in ascending number.
    QList<int> order = m_order;
    for (const int number : m_objects.keys())
        if (!order.contains(number)) order << number;
    for (const int number : order) {
        offsets.insert(number, out.size());
        out += QByteArray::number(number) + " 0 obj\n" + m_objects.value(number) + "endobj\n";
    }
    const qsizetype xref = out.size();
    const int size = std::max(m_size, offsets.lastKey() + 1);
    out += "xref\n0 " + QByteArray::number(size) + '\n';
    // Numbers without an object, 0 among them, get a free entry of generation 65535.
    for (int number = 0; number < size; ++number)
        out += offsets.contains(number) ? xrefEntry(offsets.value(number))
                                        : QByteArray("0000000000 65535 f \n");
    QByteArray trailer = m_trailer;
    static const QRegularExpression sizeEntry(QStringLiteral("/Size\\s+\\d+"));
    trailer = QString::fromLatin1(trailer)
                  .replace(sizeEntry, QStringLiteral("/Size %1").arg(size))
                  .toLatin1();
    out += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace zor::report
