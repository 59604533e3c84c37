/*
 * Carries a command's output to the two standard streams. Printer sends data lines to standard
 * output, unless --json is set, and sends messages, errors, prompts and transfer progress to
 * standard error. It also gathers values, messages and errors into one JSON object, which finish
 * writes at the end. Text bound for a terminal passes through visibleControls. DescriptorOutput
 * writes to a raw file descriptor and keeps the errno of the first failed write or close.
 * finishOutput flushes a stream and, when the stream's device is a DescriptorOutput, closes it and
 * returns that errno.
 */
#include "cli/Output.h"

#include "meter/DeviceBlock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <unistd.h>

namespace zor::cli {

// Uses caret notation: a code below 0x20 gets 0x40 added, so ESC (0x1b) becomes "^[" and a tab
// "^I". C1 codes drop 0x80 first, so 0x9b becomes "M-^[". A newline inside the text also shows as
// "^J", so callers split lines before printing.
QString visibleControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            out += u'^' + QChar(char16_t(u + 0x40));
        else if (u == 0x7f)
            out += QStringLiteral("^?");
        else if (u >= 0x80 && u < 0xa0)
            out += QStringLiteral("M-^") + QChar(char16_t(u - 0x80 + 0x40));
        else
            out += c;
    }
    return out;
}

DescriptorOutput::DescriptorOutput(int descriptor) : m_descriptor(descriptor)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 DescriptorOutput::writeData(const char *data, qint64 size)
{
    // Once a write has failed, every later write fails at once, so the first errno stays the one
    // reported.
    if (m_failure != 0) return -1;
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(m_descriptor, data + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no bytes without an error is recorded as EIO, so it cannot loop
        // forever.
        if (n <= 0) {
            m_failure = n < 0 ? errno : EIO;
            return -1;
        }
        done += n;
    }
    return size;
}

// Sets the descriptor to -1 so that a second call does not close it again. A close error is kept
// only when no write failed before it.
int DescriptorOutput::finish()
{
    if (m_descriptor >= 0) {
        // A file system may report a failed write only at the close (NFS).
        if (::close(m_descriptor) != 0 && m_failure == 0 && errno != EINTR) m_failure = errno;
        m_descriptor = -1;
    }
    close();
    return m_failure;
}

std::optional<int> finishOutput(QTextStream &out)
{
    out.flush();
    auto *device = dynamic_cast<DescriptorOutput *>(out.device());
    const int failure = device ? device->finish() : 0;
    if (failure != 0) return failure;
    // A stream over some other device reports its failure only through its status, so EIO stands
    // in for the reason.
    if (out.status() != QTextStream::Ok) return EIO;
    return std::nullopt;
}

Printer::Printer(QTextStream &out, QTextStream &err, bool json, bool outTerminal, bool errTerminal)
    : m_out(out), m_err(err), m_json(json), m_outTerminal(outTerminal), m_errTerminal(errTerminal)
{
}

void Printer::print(QTextStream &s, bool terminal, const QString &text)
{
    s << (terminal ? visibleControls(text) : text) << '\n';
    s.flush();
}

void Printer::data(const QString &text)
{
    if (!m_json) print(m_out, m_outTerminal, text);
}

void Printer::message(const QString &text)
{
    for (const QString &line : text.split(u'\n')) {
        m_messages << line;
        print(m_err, m_errTerminal, line);
    }
}

void Printer::error(const QString &text)
{
    // Flushing standard output first keeps already written data ahead of the error when both
    // streams reach the same terminal.
    m_out.flush();
    // A text of several lines is several errors: each line on its own says whose it is.
    for (const QString &line : text.split(u'\n')) {
        m_errors << line;
        print(m_err, m_errTerminal, QStringLiteral("zorcfg: ") + line);
    }
}

void Printer::prompt(const QString &text)
{
    // On a terminal the answer ends the line; elsewhere nothing would.
    if (m_errTerminal)
        m_err << visibleControls(text) << ' ';
    else
        m_err << text << '\n';
    m_err.flush();
}

void Printer::fields(const Fields &values, const QString &jsonKey)
{
    QJsonObject object;
    for (const Field &f : values) {
        // A field with an empty label goes into the JSON object only.
        if (!f.label.isEmpty()) data(f.label + QStringLiteral(": ") + f.text);
        object.insert(f.key, f.value);
    }
    m_result.insert(jsonKey, object);
}

QJsonArray wordsJson(const std::array<quint16, 16> &words)
{
    QJsonArray array;
    for (quint16 w : words)
        array.append(int(w));
    return array;
}

void Printer::words(const QString &label, const QString &jsonKey,
                    const std::array<quint16, 16> &words)
{
    data(label + QStringLiteral(": ") + meter::wordsText(words));
    m_result.insert(jsonKey, wordsJson(words));
}

void Printer::transferStatus(const QString &status)
{
    m_status = status;
    if (m_errTerminal)
        showProgress();
    else
        print(m_err, false, status);
}

void Printer::transferProgress(int percent)
{
    m_percent = percent;
    if (m_errTerminal) showProgress();
}

void Printer::showProgress()
{
    // For a status "Lesen" and 42, the text is "Lesen  42 %", because the percent is padded to
    // width 3. When the text is unchanged, nothing is written.
    const QString text = QStringLiteral("%1 %2 %").arg(m_status).arg(m_percent, 3);
    if (text == m_progressLine) return;
    // Blanks wipe what a longer previous text left on the line.
    m_err << '\r' << text.leftJustified(m_progressLine.size());
    m_err.flush();
    m_progressLine = text;
}

void Printer::transferEnd()
{
    // Without a terminal, one closing line gives the last percent. On a terminal, a newline ends
    // the rewritten line. Either way the state is reset for the next transfer.
    if (!m_errTerminal)
        print(m_err, false, QStringLiteral("transfer: %1 %").arg(m_percent));
    else if (!m_progressLine.isEmpty())
        print(m_err, false, QString());
    m_progressLine.clear();
    m_percent = 0;
}

void Printer::finish(int exitCode)
{
    if (!m_json) return;
    // These keys are inserted last, so they replace any value that set() stored under the same
    // name.
    m_result.insert(QStringLiteral("exitCode"), exitCode);
    m_result.insert(QStringLiteral("messages"), QJsonArray::fromStringList(m_messages));
    m_result.insert(QStringLiteral("errors"), QJsonArray::fromStringList(m_errors));
    m_out << QJsonDocument(m_result).toJson(QJsonDocument::Indented);
    m_out.flush();
}

} // namespace zor::cli
