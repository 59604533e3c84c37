#pragma once

#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <array>
#include <optional>

namespace zor::cli {

// One value of the output: a label and text for people, a stable English key and a typed value
// for JSON ("Skalin1: 4" / "input1": 4).
struct Field
{
    QString label;
    QString text;
    QString key;
    QJsonValue value;
};
using Fields = QList<Field>;

// Everything a command shows. Data goes to standard output: text lines, or with --json one
// object at the end. Progress, messages, questions and errors go to standard error, so that a
// redirect of the data leaves them on the terminal.
// The 16 words as a JSON array of numbers.
QJsonArray wordsJson(const std::array<quint16, 16> &words);

class Printer
{
public:
    Printer(QTextStream &out, QTextStream &err, bool json, bool outTerminal, bool errTerminal);

    bool json() const { return m_json; }

    // A line of data (text output only).
    void data(const QString &text);
    // A message of the meter task or the configuration memo: shown, and kept for JSON, a
    // line at a time.
    void message(const QString &text);
    // Clear lines on standard error, each starting with "zorcfg: " (also kept for JSON, one
    // item a line).
    void error(const QString &text);
    // A question to the person at the terminal.
    void prompt(const QString &text);

    // Data lines "label: text" (none for an empty label); under jsonKey an object of the keys
    // and values.
    void fields(const Fields &values, const QString &jsonKey);
    void words(const QString &label, const QString &jsonKey, const std::array<quint16, 16> &words);
    // A value of the JSON result; text output shows what it wants separately.
    void set(const QString &key, const QJsonValue &value) { m_result.insert(key, value); }

    // The transfer window: a line rewritten in place on a terminal, plain lines elsewhere.
    void transferStatus(const QString &status);
    void transferProgress(int percent);
    void transferEnd();

    // Writes the JSON object (with the messages and errors) when --json was given.
    void finish(int exitCode);

private:
    void showProgress();
    void print(QTextStream &s, bool terminal, const QString &text);

    QTextStream &m_out;
    QTextStream &m_err;
    bool m_json;
    bool m_outTerminal;
    bool m_errTerminal;
    QJsonObject m_result;
    QStringList m_messages;
    QStringList m_errors;
    QString m_status;
    int m_percent = 0;
    QString m_progressLine; // now on the terminal
};

// Standard output as zorcfg writes it: every write to the file descriptor checked, the first
// failure's errno kept, so that zorcfg can say why its data did not arrive (a full disk,
// /dev/full) instead of ending as if it had.
class DescriptorOutput : public QIODevice
{
public:
    explicit DescriptorOutput(int descriptor);
    bool isSequential() const override { return true; }
    // Closes the descriptor. The errno of the first failed write or of the close; 0 when
    // everything arrived.
    int finish();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_descriptor;
    int m_failure = 0;
};

// out flushed, and its device finished where it is a DescriptorOutput: the errno why the
// output did not all arrive, nullopt when it did.
std::optional<int> finishOutput(QTextStream &out);

// Control characters as a terminal shows them harmlessly: ESC as "^[", DEL as "^?", C1 codes as
// "M-^[" … (a settings file may carry escape sequences in its fields).
QString visibleControls(const QString &text);

} // namespace zor::cli
