// The history window on its own: what it shows of the records it is given, the search by tag
// or serial number, the instruments and their due dates, and the plant's server.
#include "gui/HistoryWindow.h"
#include "gui/ServerDialog.h"
#include "history/HistoryStore.h"
#include "history/ServerAddress.h"
#include "history/SyncWorker.h"
#include "platform/Language.h"
#include "tests/support/SampleRecord.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hi = zor::history;

namespace {

constexpr int kResultColumn = 6;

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
    EXPECT_EQ(list->item(0, kResultColumn)->text(),
              QStringLiteral("done (not yet saved in the history: disk I/O error)"));
    zor::Language = 0;
}

// A history of a few instruments in a user's own folders; the window on it, in English.
class HistoryWindowOfAPlant : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    std::unique_ptr<hi::HistoryStore> store;
    std::unique_ptr<HistoryWindow> window;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        zor::Language = 1;
        store = std::make_unique<hi::HistoryStore>(dir.filePath(QStringLiteral("history.sqlite")));
        window = std::make_unique<HistoryWindow>(*store);
        window->today = [] { return QDate(2024, 7, 1); };
    }
    void TearDown() override
    {
        window.reset();
        zor::Language = 0;
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    // A write of tag/serial days after the sample's day (2024-05-06).
    qint64 add(const QString &tag, const QString &serial, int days = 0, bool done = true)
    {
        hi::TaskRecord r = zor::test::sampleRecord();
        r.task = hi::TaskName::Write;
        r.timeUtc = r.timeUtc.addDays(days);
        r.done = done;
        r.job.tag = tag;
        r.job.serialNumber = serial;
        return store->add(r);
    }
    template <typename W> W *child(const char *name)
    {
        return window->findChild<W *>(QLatin1String(name));
    }
    QStringList shownColumn(QTableWidget *table, int column)
    {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            if (!table->isRowHidden(row)) shown << table->item(row, column)->text();
        return shown;
    }
};

TEST_F(HistoryWindowOfAPlant, FindsOneTagAmongFortyRecordsAsItIsTyped)
{
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("LT-%1").arg(100 + i), QStringLiteral("SN-%1").arg(i), i % 5);
    window->refresh();
    auto *list = child<QTableWidget>("RecordList");
    ASSERT_EQ(list->rowCount(), 40);
    const struct
    {
        const char *typed;
        QStringList tags;
    } rows[] = {
        {"lt-117", {"LT-117"}},
        {"SN-3", {"LT-139", "LT-138", "LT-137", "LT-136", "LT-135", "LT-134", "LT-133", "LT-132",
                  "LT-131", "LT-130", "LT-103"}},
        {"none such", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        child<QLineEdit>("SearchField")->setText(QLatin1String(row.typed));
        QStringList tags = shownColumn(list, 3);
        tags.sort();
        QStringList wanted = row.tags;
        wanted.sort();
        EXPECT_EQ(tags, wanted);
        if (!wanted.isEmpty()) {
            ASSERT_NE(window->current(), nullptr);
            EXPECT_TRUE(wanted.contains(window->current()->job.tag)) << "one found is shown";
        }
        // The instruments are searched alike.
        QStringList instruments = shownColumn(child<QTableWidget>("FleetList"), 1);
        instruments.sort();
        EXPECT_EQ(instruments, wanted);
    }
    child<QLineEdit>("SearchField")->clear();
    EXPECT_EQ(shownColumn(list, 3).size(), 40);
}

TEST_F(HistoryWindowOfAPlant, ShowsTheReportNumberTheTextVersionAndWhatIsNotOnTheServer)
{
    const qint64 id = add(QStringLiteral("LT-1"), QStringLiteral("S-1"));
    hi::JobInfo completed = store->find(id)->job;
    completed.customer = QStringLiteral("Stadtwerke");
    store->addTextVersion(id, completed, QDateTime(QDate(2024, 5, 7), QTime(9, 30), Qt::OffsetFromUTC, 7200));
    window->refresh();
    auto *list = child<QTableWidget>("RecordList");
    const QString number = store->originCode() + QStringLiteral("-1");
    EXPECT_EQ(list->item(0, 5)->text(), number) << "no server: nothing marked";
    const QString details = child<QLabel>("Details")->text();
    EXPECT_TRUE(details.contains(
        QStringLiteral("report no. %1, revision 2 · 2024-05-06 10:00:01 +02:00 · recorded by ").arg(number)))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("instrument and job: text version 2 of 2024-05-07 "
                                                "09:30:00 +02:00 by ")))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("tag LT-1 · serial number S-1 · Stadtwerke")));
    EXPECT_EQ(child<QLabel>("ServerStatus")->text(),
              QStringLiteral("no server: the history stays on this computer (server…)."));
    EXPECT_FALSE(child<QPushButton>("SyncButton")->isEnabled());

    hi::setConfiguredServer(QStringLiteral("postgresql://anna@plant-db/zor"));
    window->refresh();
    EXPECT_EQ(list->item(0, 5)->text(), number + QStringLiteral(" *"));
    EXPECT_TRUE(child<QLabel>("Details")->text().endsWith(QStringLiteral("not yet on the server.")));
    EXPECT_EQ(child<QLabel>("ServerStatus")->text(),
              QStringLiteral("server postgresql://anna@plant-db/zor: 2 entries not yet there (* "
                             "in the list)."))
        << "the record and its text version";
}

TEST_F(HistoryWindowOfAPlant, ListsTheInstrumentsOverdueFirstAndKeepsATagsInterval)
{
    add(QStringLiteral("LT-A"), QStringLiteral("S-A"));                     // due 2025-05-06
    add(QStringLiteral("LT-B"), QStringLiteral("S-B"), 0, false);           // never left checked
    add(QStringLiteral("LT-C"), QStringLiteral("S-C"), -400);               // due 2024-04-02
    add(QStringLiteral("LT-D"), QStringLiteral("S-D"), 30);                 // due 2025-06-05
    store->setCheckInterval(QStringLiteral("LT-D"), 1);                      // due 2024-07-05
    window->refresh();
    auto *fleet = child<QTableWidget>("FleetList");
    EXPECT_EQ(shownColumn(fleet, 1), (QStringList{"LT-C", "LT-B", "LT-D", "LT-A"}));
    EXPECT_EQ(shownColumn(fleet, 0),
              (QStringList{"overdue", "never checked", "due soon", "in order"}));
    EXPECT_EQ(shownColumn(fleet, 3), (QStringList{"2024-04-02", "—", "2024-07-05", "2025-05-06"}));
    EXPECT_EQ(fleet->item(2, 5)->text(), QStringLiteral("1 months"));
    EXPECT_EQ(fleet->item(3, 5)->text(), QStringLiteral("12 months (default)"));

    child<QCheckBox>("DueOnly")->setChecked(true);
    EXPECT_EQ(shownColumn(fleet, 1), (QStringList{"LT-C", "LT-B", "LT-D"}));
    child<QCheckBox>("DueOnly")->setChecked(false);

    // LT-C every 24 months: due on 2025-04-02, in order.
    fleet->selectRow(0);
    EXPECT_EQ(child<QLabel>("IntervalLabel")->text(), QStringLiteral("check &interval of tag LT-C:"));
    EXPECT_EQ(child<QSpinBox>("IntervalMonths")->value(), 12);
    child<QSpinBox>("IntervalMonths")->setValue(24);
    child<QPushButton>("IntervalButton")->click();
    ASSERT_EQ(store->checkIntervals().size(), 2);
    EXPECT_EQ(shownColumn(fleet, 1), (QStringList{"LT-B", "LT-D", "LT-C", "LT-A"}));
    EXPECT_EQ(window->currentInstrument()->tag, QStringLiteral("LT-C")) << "still chosen";
    EXPECT_EQ(fleet->item(2, 3)->text(), QStringLiteral("2025-04-02"));
}

TEST_F(HistoryWindowOfAPlant, TheServerIsAnAddressWithoutAPasswordAndASyncNeverBlocksTheWindow)
{
    add(QStringLiteral("LT-1"), QStringLiteral("S-1"));
    hi::SyncWorker sync(store->path());
    window->setSync(&sync);
    window->refresh();
    const QString nowhere = QStringLiteral("postgresql://anna@127.0.0.1:1/plant");
    QStringList said;
    int shown = 0;
    window->runDialog = [&](QDialog &d) {
        auto &dialog = static_cast<ServerDialog &>(d);
        auto *address = dialog.findChild<QLineEdit *>(QStringLiteral("ServerAddress"));
        auto *result = dialog.findChild<QLabel *>(QStringLiteral("CheckResult"));
        // A password is refused where it is typed; the dialog stays.
        address->setText(QStringLiteral("postgresql://anna:secret@127.0.0.1:1/plant"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        said << result->text();
        // The check runs on the worker: the dialog answers at once and hears back later.
        address->setText(nowhere);
        dialog.check();
        said << result->text();
        QElapsedTimer waited;
        waited.start();
        while (result->text() == said.last() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        said << result->text();
        dialog.accept();
        ++shown;
    };
    window->chooseServer();
    ASSERT_EQ(shown, 1);
    ASSERT_EQ(said.size(), 3);
    EXPECT_TRUE(said[0].contains(QStringLiteral("it holds a password; that goes into ~/.pgpass")))
        << said[0].toStdString();
    EXPECT_EQ(said[1], QStringLiteral("asking the server …"));
    EXPECT_TRUE(said[2].startsWith(QStringLiteral("server %1 cannot be reached").arg(nowhere)))
        << said[2].toStdString();
    EXPECT_EQ(hi::configuredServerUri(), nowhere);

    // Accepting started a sync on the worker; the window says so and stays usable.
    auto *status = child<QLabel>("ServerStatus");
    QElapsedTimer waited;
    waited.start();
    while (sync.running() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(sync.running());
    EXPECT_TRUE(status->text().contains(QStringLiteral("cannot be reached"))) << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith(
        QStringLiteral("1 entries stay here and go to the server at the next sync")))
        << status->text().toStdString();
    child<QPushButton>("SyncButton")->click();
    EXPECT_TRUE(sync.running());
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("syncing …"))) << status->text().toStdString();
    EXPECT_FALSE(child<QPushButton>("SyncButton")->isEnabled());
    EXPECT_EQ(store->list().size(), 1) << "the history is read meanwhile";
    while (sync.running() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(child<QPushButton>("SyncButton")->isEnabled());
}

} // namespace
