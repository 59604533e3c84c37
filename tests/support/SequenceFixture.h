#pragma once

// The task sequence on its own, driven by its verbs against the virtual meter on COM1 on the
// virtual clock; what it tells is kept by a recording observer.
#include "tasks/TaskSequence.h"
#include "tests/support/RecordingObserver.h"
#include "tests/support/VirtualMeterFixture.h"


namespace zor::test {

class SequenceFixture : public VirtualMeterFixture
{
protected:
    tasks::TaskSequence sequence{clock, link, cycle};
    RecordingObserver told;
    config::Record rec = mainWindowRecord();
    RecordingEffects fx;
    bool verify = false; // read back after the write

    void SetUp() override
    {
        VirtualMeterFixture::SetUp();
        // Both interface switches ticked: a closed task leaves power and signal on.
        link.PowerOn = true;
        link.SignalOn = true;
        sequence.addObserver(&told);
    }

    tasks::TaskRequest request(tasks::TaskKind kind)
    {
        tasks::TaskRequest r;
        r.kind = kind;
        r.record = &rec;
        r.effects = &fx;
        r.verifyAfterWrite = verify;
        return r;
    }
    void prepare(tasks::TaskKind kind) { sequence.prepare(request(kind)); }
    void prepareRestore(const meter::Words &words)
    {
        tasks::TaskRequest r = request(tasks::TaskKind::Restore);
        r.restoreWords = words;
        sequence.prepare(r);
    }

    void startTask() override { sequence.start(); }
    void enterReading(const QString &text) override { sequence.enterReading(text); }
    void confirmReading() override { sequence.confirmReading(); }

    const QStringList &info() const { return told.info; }
    tasks::Phase phase() const { return sequence.state().phase; }
};

} // namespace zor::test
