#include "cli/Output.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zor::cli {

Printer::Printer(QTextStream &out, QTextStream &err, bool json, bool terminal)
    : m_out(out), m_err(err), m_json(json), m_terminal(terminal && !json)
{
}

void Printer::print(QTextStream &s, const QString &text)
{
    s << text << '\n';
    s.flush();
}

void Printer::line(const QString &text)
{
    if (!m_json) print(m_out, text);
}

void Printer::message(const QString &text)
{
    m_messages << text;
    line(text);
}

void Printer::error(const QString &text)
{
    m_errors << text;
    m_out.flush();
    print(m_err, QStringLiteral("zorcfg: ") + text);
}

void Printer::prompt(const QString &text)
{
    QTextStream &s = m_json ? m_err : m_out;
    // On a terminal the answer ends the line; elsewhere nothing would.
    if (m_terminal)
        s << text << ' ';
    else
        s << text << '\n';
    s.flush();
}

void Printer::fields(const Fields &values, const QString &jsonKey)
{
    QJsonObject object;
    for (const auto &[name, value] : values) {
        line(name + QStringLiteral(": ") + value);
        object.insert(name, value);
    }
    if (!jsonKey.isEmpty()) m_result.insert(jsonKey, object);
}

void Printer::words(const QString &name, const std::array<quint16, 16> &words)
{
    QStringList text;
    QJsonArray array;
    for (quint16 w : words) {
        text << QString::number(w);
        array.append(int(w));
    }
    line(name + QStringLiteral(": ") + text.join(u' '));
    m_result.insert(name, array);
}

void Printer::transferStatus(const QString &status)
{
    if (m_json) return;
    m_status = status;
    if (m_terminal)
        showProgress();
    else
        print(m_out, status);
}

void Printer::transferProgress(int percent)
{
    m_percent = percent;
    if (m_terminal) showProgress();
}

void Printer::showProgress()
{
    const QString text = QStringLiteral("%1 %2 %").arg(m_status).arg(m_percent, 3);
    if (text == m_progressLine) return;
    // Blanks wipe what a longer previous text left on the line.
    m_out << '\r' << text.leftJustified(m_progressLine.size());
    m_out.flush();
    m_progressLine = text;
}

void Printer::transferEnd()
{
    if (m_json) return;
    if (!m_terminal)
        print(m_out, QStringLiteral("transfer: %1 %").arg(m_percent));
    else if (!m_progressLine.isEmpty())
        print(m_out, QString());
    m_progressLine.clear();
    m_percent = 0;
}

void Printer::finish(int exitCode)
{
    if (!m_json) return;
    m_result.insert(QStringLiteral("exitCode"), exitCode);
    m_result.insert(QStringLiteral("messages"), QJsonArray::fromStringList(m_messages));
    m_result.insert(QStringLiteral("errors"), QJsonArray::fromStringList(m_errors));
    m_out << QJsonDocument(m_result).toJson(QJsonDocument::Indented);
    m_out.flush();
}

} // namespace zor::cli
