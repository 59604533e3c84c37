#pragma once

#include "tasks/TaskObserver.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace zor::test {

// Everything a device task tells, kept as a window or a command line takes it.
class RecordingObserver : public tasks::TaskObserver
{
public:
    struct End
    {
        bool ok;
        QString failure;    // why it did not succeed, or why it was stopped
        bool stopped;       // before its end
        tasks::Phase phase; // what the task showed at that moment
        tasks::Verdict verdict;
    };

    tasks::TaskState state; // as the last phase entered told it
    tasks::Step step = tasks::Step::None;
    tasks::Verdict verdict = tasks::Verdict::Working;
    QStringList info;                           // the messages since they were last cleared
    std::vector<tasks::Message> messages;       // every message
    std::vector<tasks::Phase> phases;           // every phase entered, in order
    std::vector<tasks::CalibrationStep> wanted; // the readings asked for
    std::vector<std::pair<tasks::CalibrationStep, qint64>> confirmed;
    std::vector<End> ends;
    QStringList errors;
    tasks::MeterWords meter;
    int passesEnded = 0;
    int decoded = 0;

    void phaseEntered(const tasks::TaskState &s) override
    {
        state = s;
        phases.push_back(s.phase);
        if (s.phase == tasks::Phase::AwaitingReading) wanted.push_back(s.reading);
    }
    void stepChanged(tasks::Step s) override { step = s; }
    void verdictChanged(tasks::Verdict v) override { verdict = v; }
    void messagesCleared() override { info.clear(); }
    void message(const tasks::Message &m) override
    {
        info << m.text;
        messages.push_back(m);
    }
    void passEnded() override { ++passesEnded; }
    void meterChanged(const tasks::MeterWords &m) override { meter = m; }
    void configurationDecoded() override { ++decoded; }
    void readingConfirmed(tasks::CalibrationStep s, qint64 reading) override
    {
        confirmed.emplace_back(s, reading);
    }
    void errorOccurred(const QString &text, const QString &) override { errors << text; }
    void taskEnded(bool ok, const QString &failure) override
    {
        ends.push_back({ok, failure, false, state.phase, verdict});
    }
    void taskStopped(const QString &why) override
    {
        ends.push_back({false, why, true, state.phase, verdict});
    }
};

} // namespace zor::test
