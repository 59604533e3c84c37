// Commissioning in the window alone, as a new technician does it against the virtual meter:
// assign the meter's device by typing it, ask the meter, load the customer's file, write and
// check, and read the report that opens. Each user action is counted.
#include "tests/gui/MainWindowFixture.h"

#include "gui/HistoryWindow.h"
#include "gui/JobDialog.h"
#include "gui/PortAssignmentWindow.h"
#include "gui/TaskDialog.h"
#include "link/PortAssignments.h"
#include "tests/support/SampleRecord.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

namespace {

// The customer's file: 4 … 20 mA onto 0 … 1000 without a decimal point, contact on at 800,
// off at 780.
const QByteArray kTank3 = "4824-1\r\nV6.0\r\nCOM1\r\n4\r\n1\r\n    4\r\n    0\r\n   20\r\n 1000\r\n"
                          "   12\r\ndevice on\r\nsignal on\r\n  800\r\n  780\r\ngwnorm\r\n+ / -\r\n"
                          "0\r\n\r\n\r\n\r\n";
// The state the window starts from. Its upper display point 2000 differs from tank3's 1000, so
// loading the file shows in Skalout2.
const QByteArray kFirstState = "4824-1\r\nV6.0\r\nCOM1\r\n2\r\n1\r\n    0\r\n    0\r\n   20\r\n"
                               " 2000\r\n   10\r\ndevice on\r\nsignal on\r\n 1000\r\n  900\r\n"
                               "gwnorm\r\n+ / -\r\n0\r\n\r\n\r\n\r\n";

// Points the XDG data and config homes into temporary folders, so whatever the program stores
// there during a test stays out of the user's folders. m_actions counts the user actions of a walk
// through the window.
class Commissioning : public MainWindowFixture
{
protected:
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    // Read when the fixture is built, before SetUp changes the variable.
    QByteArray m_oldData = qgetenv("XDG_DATA_HOME");
    QByteArray m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    int m_actions = 0;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        writeInitFile(kFirstState);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Clears the modal runner so no later test calls a lambda that captured this test's dead
        // locals.
        MainWindow::setModalRunner({});
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    // Advances the fake clock in steps of 100, at most 400 steps, until done() holds, then asserts
    // it.
    void advanceUntil(const std::function<bool()> &done)
    {
        for (int i = 0; i < 400 && !done(); ++i)
            m_clock.advance(100);
        ASSERT_TRUE(done());
    }
    // A menu item: the menu's title, then the item.
    void menuItem(const char *name)
    {
        // Counts two actions: opening the menu and choosing the item.
        m_actions += 2;
        child<QAction>(name)->trigger();
    }
    static QString pdfText(const QString &path)
    {
        QProcess p;
        // "-" makes pdftotext write to standard output. simplified() folds line breaks, so the
        // phrases checked later match across lines. A run that does not finish within 30 s yields
        // an empty string.
        p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        if (!p.waitForFinished(30000)) return {};
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }
};

TEST_F(Commissioning, FromTheDeviceToTheReportInTheWindowAlone)
{
    const QString tank3 = m_dir.filePath(QStringLiteral("tank3.dig"));
    {
        QFile f(tank3);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTank3);
    }
    start();
    m_clock.advance(1000);
    // The meter as found: the zero display and slope of 0 … 20 mA onto 0 … 2000 (words 1 and 3)
    // while its scaling points already say 4 … 20 mA onto 0 … 1000.
    const zor::meter::Words asFound = *zor::test::changedBehaviourRecord().asFound;
    m_port->meter().setWords(asFound);
    // Every port made while probing gets a new virtual meter that copies the fixture meter's
    // current words, so the probe sees the meter as found.
    m_windows->portAssignment->setPortMaker([this] {
        auto port = std::make_unique<zor::sim::VirtualMeterPort>(m_clock);
        port->meter().setWords(m_port->meter().words());
        return port;
    });

    QStringList probeSaid;
    int actionsToReport = 0;
    // Stands in for running dialogs modally. The port assignment window gets its device typed,
    // tested and closed. Any other dialog is taken to be the task dialog.
    MainWindow::setModalRunner([&](QDialog &d) {
        if (auto *ports = qobject_cast<PortAssignmentWindow *>(&d)) {
            ports->show();
            QCoreApplication::processEvents();
            auto *entry = ports->findChild<QComboBox *>(QStringLiteral("device1"))->lineEdit();
            entry->setText(QStringLiteral("/dev/pts/4")); // typed, then on to the test
            // setModified and a hand-emitted editingFinished imitate leaving the edited field,
            // which is counted as one action.
            entry->setModified(true);
            ++m_actions;
            emit entry->editingFinished();
            ports->findChild<QPushButton *>(QStringLiteral("test1"))->click();
            ++m_actions;
            // The test button is enabled again once the probe has ended.
            advanceUntil([ports] {
                return ports->findChild<QPushButton *>(QStringLiteral("test1"))->isEnabled();
            });
            probeSaid = ports->findChild<QPlainTextEdit *>(QStringLiteral("messages"))
                            ->toPlainText()
                            .split(u'\n');
            ports->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
            ++m_actions;
            return;
        }
        auto &task = static_cast<TaskDialog &>(d);
        task.show(); // write and check starts by itself
        QCoreApplication::processEvents();
        advanceUntil([&] { return task.Fertigbutton->isVisible(); });
        // The report opened when the task ended; the dialog shows the check until closed.
        actionsToReport = m_actions;
        task.Fertigbutton->click();
        ++m_actions;
    });

    menuItem("PortAssign1");
    EXPECT_EQ(zor::link::assignedDevice(1), QStringLiteral("/dev/pts/4"));
    ASSERT_GE(probeSaid.size(), 2);
    EXPECT_TRUE(probeSaid[1].startsWith(
        QStringLiteral("COM1: Messgerät antwortet: 4–20 → 0…1000, Dezimalpunkt keiner")))
        << probeSaid.join(u'\n').toStdString();
    // Comparing the words with asFound shows that the probe only reads.
    EXPECT_EQ(m_port->meter().words(), asFound) << "the probe writes nothing";

    m_desktop.fileNames = {tank3};
    menuItem("Laden1");
    ++m_actions; // the file chosen in the dialog
    EXPECT_EQ(text("Skalout2"), QStringLiteral(" 1000"));

    menuItem("MenueSchreibenPruefen");
    // Words 1 and 3 are the zero display and slope, which the as-left record changes.
    m_clock.advance(3000);
    const zor::meter::Words asLeft = *zor::test::changedBehaviourRecord().asLeft;
    EXPECT_EQ(m_port->meter().words()[1], asLeft[1]);
    EXPECT_EQ(m_port->meter().words()[3], asLeft[3]);

    ASSERT_EQ(m_desktop.urls.size(), 1) << "the report opens";
    // The count is 5 for the ports (menu 2, typing, test, close), 3 for loading (menu 2, file) and
    // 2 for the write menu, so 10 at most.
    EXPECT_LE(actionsToReport, 10);
    EXPECT_EQ(m_actions, actionsToReport + 1) << "and closing the task dialog";
    const QString report = QUrl(m_desktop.urls.first()).toLocalFile();
    EXPECT_TRUE(mem().contains(QStringLiteral("Bericht gespeichert: ") + report));
    const QString text = pdfText(report);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) reads " << report.toStdString();
    // The result, the zero and slope as found and as left with their raw values, the decimal
    // point, one table row per 4 mA step, and a page count.
    for (const char *part :
         {"PRÜFERGEBNIS: BESTANDEN", "Nullpunkt: Anzeige bei Eingang 0 (Wort 1) 0 -250",
          "Steigung (Wort 3) 100 je mA (2048) 62,549 je mA (1281)", "Dezimalpunkt keiner (8888) keiner (8888)",
          "% 4 mA 400 aus 0 aus ≠", "% 8 mA 800 aus 250", "% 12 mA 1200 aus 501",
          "% 16 mA 1600 aus 751", "% 20 mA 2000 ein 1001", "Seite 1 von 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join(u'\n').toStdString();
}

// "Mit Datei vergleichen…" reads the meter, lists every value in which it differs from the
// configuration shown and is recorded as a verify; the history's job form types the instrument
// and job into the record, technician and company kept for the next task.
TEST_F(Commissioning, CompareWithTheFileListsTheDifferencesAndTheJobGoesIntoTheRecord)
{
    start();
    m_clock.advance(1000);
    const zor::meter::Words asFound = *zor::test::changedBehaviourRecord().asFound;
    m_port->meter().setWords(asFound);
    const QString tank3 = m_dir.filePath(QStringLiteral("tank3.dig"));
    {
        QFile f(tank3);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTank3);
    }
    m_desktop.fileNames = {tank3};
    // Loads tank3 first, so the shown configuration the meter is compared with is the customer's
    // file.
    child<QAction>("Laden1")->trigger();

    QStringList info;
    // Fills the job dialog and accepts it. In the task dialog the compare is started with
    // weiterbutton, and the text in Info is kept once it is finished.
    MainWindow::setModalRunner([&](QDialog &d) {
        if (auto *job = qobject_cast<JobDialog *>(&d)) {
            job->findChild<QLineEdit *>(QStringLiteral("JobTag"))
                ->setText(QStringLiteral("LT-301"));
            job->findChild<QLineEdit *>(QStringLiteral("JobSerial"))
                ->setText(QStringLiteral("2024-0815"));
            job->findChild<QLineEdit *>(QStringLiteral("JobTechnician"))
                ->setText(QStringLiteral("A. Muster"));
            job->accept();
            return;
        }
        auto &task = static_cast<TaskDialog &>(d);
        task.show();
        QCoreApplication::processEvents();
        task.weiterbutton->click();
        advanceUntil([&] { return task.Fertigbutton->isVisible(); });
        info = task.Info->toPlainText().split(u'\n');
        task.Fertigbutton->click();
    });
    child<QAction>("MenueVergleichen")->trigger();
    // The compare reads the meter without writing to it.
    EXPECT_EQ(m_port->meter().words(), asFound) << "the words go back unchanged";
    ASSERT_GE(info.size(), 3) << info.join(u'\n').toStdString();
    // The two differences are the zero and slope words that asFound changes from the file.
    EXPECT_EQ(info[0], QStringLiteral("Das Gerät weicht in 2 Wert(en) von der Datei ab:"));
    EXPECT_TRUE(info.join(u'\n').contains(QStringLiteral("Steigung (Wort 3)")))
        << info.join(u'\n').toStdString();
    EXPECT_TRUE(m_desktop.urls.isEmpty()) << "no report without asking";

    child<QAction>("MenueVerlauf")->trigger();
    auto *window = form()->findChild<HistoryWindow *>();
    ASSERT_NE(window, nullptr);
    auto *list = window->findChild<QTableWidget *>(QStringLiteral("RecordList"));
    ASSERT_EQ(list->rowCount(), 1);
    // Column 2 shows the kind of task, recorded here as a compare.
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Vergleichen"));
    ASSERT_NE(window->current(), nullptr);
    EXPECT_EQ(window->current()->digPath, tank3);

    // The button opens the JobDialog through the modal runner above, which types the tag, serial
    // number and technician.
    window->findChild<QPushButton *>(QStringLiteral("JobButton"))->click();
    ASSERT_NE(window->current(), nullptr);
    EXPECT_EQ(window->current()->job.tag, QStringLiteral("LT-301"));
    EXPECT_EQ(window->current()->job.serialNumber, QStringLiteral("2024-0815"));
    // The technician is kept in userJob for the next task, not only in this record.
    EXPECT_EQ(zor::history::userJob().technician, QStringLiteral("A. Muster"));
    EXPECT_TRUE(window->findChild<QLabel *>(QStringLiteral("Details"))
                    ->text()
                    .contains(QStringLiteral("Prüfergebnis: NICHT BESTANDEN")));
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join(u'\n').toStdString();
}

} // namespace
