#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <array>

namespace zor::cli {

// Named values in the order they are shown: "Skalin1" → "4".
using Fields = QList<QPair<QString, QString>>;

// Everything a command shows: text lines, or with --json one object at the end. Errors go to
// standard error in both cases.
class Printer
{
public:
    Printer(QTextStream &out, QTextStream &err, bool json, bool terminal);

    bool json() const { return m_json; }

    // A line of the text output.
    void line(const QString &text);
    // A message of the meter task or the configuration memo: shown, and kept for JSON.
    void message(const QString &text);
    // One clear line on standard error (also kept for JSON).
    void error(const QString &text);
    // A question to the person at the terminal (standard error with --json).
    void prompt(const QString &text);

    void fields(const Fields &values, const QString &jsonKey = {});
    void words(const QString &name, const std::array<quint16, 16> &words);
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
    void print(QTextStream &s, const QString &text);

    QTextStream &m_out;
    QTextStream &m_err;
    bool m_json;
    bool m_terminal;
    QJsonObject m_result;
    QStringList m_messages;
    QStringList m_errors;
    QString m_status;
    int m_percent = 0;
    QString m_progressLine; // now on the terminal
};

} // namespace zor::cli
