#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zor::tasks {

// Why a device task did not succeed, as a code with its values: the history keeps it and says
// it in the language of whoever reads it.
struct TaskFailure
{
    enum class Code : quint8 {
        NoInterface,       // values: the port, its opening failure in German and English ("")
        TransmissionError, // a wrong acknowledgement
        ReceiveError,      // a reply of the wrong length
        NotStored,         // values: word, written, read for each word the meter did not keep
        DiffersFromFile,   // values: the number of values
        Error,             // an error of a step; values: its text in German and English
        Stopped,           // stopped before the end; values: why in German and English
    };
    Code code = Code::Error;
    QStringList values;

    // The line in a language (0 German, 1 English).
    QString text(int language) const;
    // "noInterface", "transmissionError", "receiveError", "notStored", "differsFromFile",
    // "error", "stopped"
    QString key() const;
    static std::optional<TaskFailure> fromKey(const QString &key, const QStringList &values);

    // A failure whose text the program makes in its current language: both languages kept.
    static TaskFailure inBothLanguages(Code code, const std::function<QString()> &text);

    bool operator==(const TaskFailure &) const = default;
};

} // namespace zor::tasks
