// The history store: a record comes back as it went in, newest first, and two programs write
// into one database.
#include "tests/support/SampleRecord.h"

#include "history/HistoryStore.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zor;
using namespace zor::history;

namespace {

// The sample with a failure and another range, so that every field differs from a default.
TaskRecord fullRecord()
{
    TaskRecord r = test::sampleRecord();
    r.program = QStringLiteral("zorcfg");
    r.done = false;
    r.failure = QStringLiteral("Fehler Empfang");
    r.rangeIndex = 4;
    return r;
}

void expectSame(const TaskRecord &a, const TaskRecord &b)
{
    EXPECT_EQ(a.timeUtc, b.timeUtc);
    EXPECT_EQ(a.utcOffsetS, b.utcOffsetS);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.task, b.task);
    EXPECT_EQ(a.portName, b.portName);
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.done, b.done);
    EXPECT_EQ(a.failure, b.failure);
    EXPECT_EQ(a.rangeIndex, b.rangeIndex);
    EXPECT_EQ(a.asFound, b.asFound);
    EXPECT_EQ(a.asLeft, b.asLeft);
    EXPECT_EQ(a.asLeftAcknowledged, b.asLeftAcknowledged);
    EXPECT_EQ(a.readBack, b.readBack);
    EXPECT_EQ(a.offsetReading, b.offsetReading);
    EXPECT_EQ(a.gainReading, b.gainReading);
    EXPECT_EQ(a.digPath, b.digPath);
    EXPECT_EQ(a.digText, b.digText);
}

TEST(HistoryStore, ARecordComesBackAsItWentIn)
{
    QTemporaryDir dir;
    HistoryStore store(dir.filePath(QStringLiteral("sub/history.sqlite")));
    EXPECT_FALSE(store.newestId());
    const TaskRecord full = fullRecord();
    TaskRecord bare; // a read that found no meter: no words, no readings, no file
    bare.timeUtc = full.timeUtc.addSecs(60);
    bare.program = QStringLiteral("zor48x24");
    const qint64 first = store.add(full);
    const qint64 second = store.add(bare);
    EXPECT_GT(second, first);
    EXPECT_EQ(store.newestId(), second);

    const QList<TaskRecord> all = store.list();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, second) << "newest first";
    expectSame(all[0], bare);
    expectSame(all[1], full);
    ASSERT_TRUE(store.find(first));
    expectSame(*store.find(first), full);
    EXPECT_FALSE(store.find(second + 1));
    EXPECT_EQ(store.list(1).size(), 1);
    EXPECT_EQ(full.localTime().time(), QTime(10, 0, 1, 250));
}

TEST(HistoryStore, TwoProgramsWriteIntoOneDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    HistoryStore window(path);
    HistoryStore commandLine(path);
    for (int i = 0; i < 3; ++i) {
        window.add(fullRecord());
        commandLine.add(fullRecord());
    }
    EXPECT_EQ(window.list().size(), 6);
    EXPECT_EQ(commandLine.list().size(), 6);
}

TEST(HistoryStore, WordsAsTextRejectAnythingButSixteenWords)
{
    EXPECT_EQ(wordsFromText(meter::wordsText(test::kFoundWords)), test::kFoundWords);
    for (const char *bad : {"", "1 2 3", "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 65536",
                            "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 x",
                            "7 0 8300 2049 128 2 3048 2948 48879 10000 12000 10000 12000 11000 10900 1 1"})
        EXPECT_FALSE(wordsFromText(QString::fromLatin1(bad))) << bad;
}

} // namespace
