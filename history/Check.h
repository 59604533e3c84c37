#pragma once

#include "history/TaskRecord.h"

#include <QString>
#include <QStringList>

namespace zor::history {

enum class Verdict {
    Passed,     // the meter after the task holds what the file asks for
    Failed,     // it does not: the differences say where
    NotChecked, // nothing was read back after the task, or there is nothing to check against
};

// A record's verdict: the meter as it was read after the task (a verify's read, else the
// read-back after the write) against the words the file asks for, compared as verify compares
// them, and against the words written (a word the meter did not store). Without a file the
// read-back against the words written alone.
struct Check
{
    Verdict verdict = Verdict::NotChecked;
    QStringList differences; // one line each, in the current language
    QString why;             // why it was not checked, in the current language
};
Check checkOf(const TaskRecord &record);

// "passed", "failed", "notChecked"
QString verdictKey(Verdict verdict);
// "BESTANDEN", "NICHT BESTANDEN", "NICHT GEPRÜFT" in the current language.
QString verdictText(Verdict verdict);

} // namespace zor::history
