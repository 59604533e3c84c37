#pragma once

#include "config/Record.h"

#include <QStringList>

namespace zor::test {

// The memo and the beep as one ordered record: "<beep>", "<clear>" and the memo lines.
class RecordingEffects : public config::Effects
{
public:
    void beep() override
    {
        ++beeps;
        events << QStringLiteral("<beep>");
    }
    void appendMem(const QString &line) override
    {
        events << line;
        mem << line;
    }
    void clearMem() override
    {
        events << QStringLiteral("<clear>");
        mem.clear();
    }

    int beeps = 0;
    QStringList events;
    QStringList mem;
};

} // namespace zor::test
