// The history window on its own: what it shows of the records it is given.
#include "gui/HistoryWindow.h"
#include "history/HistoryStore.h"
#include "platform/Language.h"
#include "tests/support/SampleRecord.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hi = zor::history;

namespace {

TEST(HistoryWindow, ARecordWaitingBesideTheHistoryIsMarkedAsSuch)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    hi::HistoryStore store(path);
    hi::TaskRecord waiting = zor::test::sampleRecord();
    waiting.pendingReason = QStringLiteral("disk I/O error");
    store.keepPending(waiting);
    // A history that cannot be read, so that the record keeps waiting.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();

    zor::Language = 1;
    HistoryWindow window(store);
    window.refresh();
    auto *list = window.findChild<QTableWidget *>(QStringLiteral("RecordList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("—"));
    EXPECT_EQ(list->item(0, 4)->text(),
              QStringLiteral("done (not yet saved in the history: disk I/O error)"));
    zor::Language = 0;
}

} // namespace
