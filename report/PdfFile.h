#pragma once

// A PDF as Qt's writer makes it (one cross-reference table, no object streams), taken apart
// into its numbered objects so that some can be changed, and written whole again with a new
// cross-reference table.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <optional>

namespace zor::report {

class PdfFile
{
public:
    // nullopt when the bytes do not have that shape.
    static std::optional<PdfFile> parse(const QByteArray &pdf);

    QList<int> numbers() const { return m_objects.keys(); }
    // What stands between "n 0 obj\n" and "endobj": a dictionary, with its stream where it has
    // one.
    QByteArray object(int number) const { return m_objects.value(number); }
    void setObject(int number, const QByteArray &body) { m_objects[number] = body; }
    // The number an entry of the trailer refers to: "/Info 1 0 R" → 1; 0 for none.
    int trailerReference(const QByteArray &key) const;

    QByteArray bytes() const;

private:
    QByteArray m_header;         // "%PDF-1.4" and the binary comment line
    QMap<int, QByteArray> m_objects;
    QList<int> m_order;          // as the objects stood in the file
    QByteArray m_trailer;        // the trailer's dictionary
    int m_size = 0;              // the trailer's /Size
};

// The number a dictionary refers to under key: "/FontDescriptor 22 0 R" → 22, the first of an
// array: "/DescendantFonts [24 0 R]" → 24; 0 for none.
int referenceIn(const QByteArray &dictionary, const QByteArray &key);

} // namespace zor::report
