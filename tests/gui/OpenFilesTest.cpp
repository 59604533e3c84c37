// Settings files reaching the main window from outside its load dialog: the command line, a
// drop, the recent files; and the keys of the Datei and Hilfe menus.
#include "tests/gui/MainWindowFixture.h"

#include "gui/PortDialog.h"
#include "gui/HelpBox.h"
#include "platform/FileName.h"
#include "platform/FileWrite.h"

#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>

namespace {

// Twenty init-file lines, with the range at index 4 and Skalout2 at index 8 chosen by the caller.
// Range "4" shows as 10 V.
QStringList settingsLines(const char *range, const char *skalout2)
{
    return {QStringLiteral("4824-1"), QStringLiteral("V6.0"), QStringLiteral("COM1"),
            QStringLiteral("2"), QString::fromLatin1(range), QStringLiteral("    4"),
            QStringLiteral("    0"), QStringLiteral("   10"), QString::fromLatin1(skalout2),
            QStringLiteral("    7"), QStringLiteral("device on"), QStringLiteral("signal on"),
            QStringLiteral("  800"), QStringLiteral("  700"), QStringLiteral("gwnorm"),
            QStringLiteral("+ / -"), QStringLiteral("0"), QString(), QString(), QString()};
}

} // namespace

class OpenFilesTest : public MainWindowFixture
{
protected:
    // Writes such a file into the working directory and returns its full path.
    QString file(const char *name, const char *range = "4", const char *skalout2 = " 1000")
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(settingsFile(settingsLines(range, skalout2)));
        return path;
    }
    // Restores from an init file with range "1", so a later load of range "4" visibly changes the
    // range.
    void startRestored()
    {
        writeInitFile(settingsFile(settingsLines("1", " 2000")));
        start();
    }
    // A drag of these files onto an element of the window; true when it was taken.
    bool drop(QWidget *target, const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at(2, 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused enter means the drop event is never sent.
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
};

TEST_F(OpenFilesTest, AFileNamedOnTheCommandLineLoadsAsTheMenuDoes)
{
    startRestored();
    const QString path = file("tank3.dig");
    // openFile is the entry main() uses for a file named on the command line.
    form()->openFile(path);
    EXPECT_TRUE(m_desktop.errors.isEmpty());
    EXPECT_EQ(text("FileInfo"), path);
    EXPECT_EQ(child<QComboBox>("SelectRange")->currentText(), QStringLiteral("10 V"));
    EXPECT_EQ(text("Skalin2"), QStringLiteral("   10"));
    EXPECT_EQ(mem().last(), QStringLiteral("Einstellungen geladen"));
    // A load puts the file on the recent list.
    EXPECT_EQ(form()->recentFiles(), QStringList{path});
}

TEST_F(OpenFilesTest, AtAFirstStartTheFileWaitsForThePortDialog)
{
    start(); // no initdig.txt: the port dialog comes 200 ms later
    const QString path = file("tank3.dig");
    // Called before the port dialog, so the load waits for that dialog.
    form()->openFile(path);
    EXPECT_EQ(text("FileInfo"), QStringLiteral("FileInfo")) << "not before the dialog";
    MainWindow::setModalRunner([](QDialog &d) {
        if (auto *pre = qobject_cast<PortDialog *>(&d)) {
            pre->pre2->setChecked(true);
            pre->okbuttonClick();
        }
    });
    // The dialog fires at 200 ms. The waiting file is loaded after OK, so its range and DP2
    // replace the first-run defaults.
    m_clock.advance(200);
    // The file, not the first-run defaults of the dialog, holds the configuration.
    EXPECT_EQ(text("FileInfo"), path);
    EXPECT_EQ(child<QComboBox>("SelectRange")->currentText(), QStringLiteral("10 V"));
    EXPECT_TRUE(child<QRadioButton>("DP2")->isChecked());
}

TEST_F(OpenFilesTest, ADotDigDroppedAnywhereOnTheWindowLoadsIt)
{
    startRestored();
    const QString path = file("dropped.dig");
    const QString other = m_dir.filePath(QStringLiteral("notes.txt"));
    // An empty file without .dig, for a drop that must be refused.
    QFile(other).open(QIODevice::WriteOnly);
    auto *field = child<QWidget>("Skalin1");
    // Refused are a name not ending in .dig, two files at once, and a URL that is not a local
    // file.
    EXPECT_FALSE(drop(field, {QUrl::fromLocalFile(other)}));
    EXPECT_FALSE(drop(field, {QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    EXPECT_FALSE(drop(field, {QUrl(QStringLiteral("https://example.org/x.dig"))}));
    EXPECT_EQ(text("FileInfo"), QStringLiteral("FileInfo"));

    // A single local .dig is taken even when dropped on an edit field.
    EXPECT_TRUE(drop(field, {QUrl::fromLocalFile(path)}));
    EXPECT_EQ(text("FileInfo"), path);
    EXPECT_EQ(text("Skalin1"), QStringLiteral("    4")) << "the field did not take the name";
    EXPECT_TRUE(drop(child<QWidget>("Mem"), {QUrl::fromLocalFile(path)}));
}

TEST_F(OpenFilesTest, TheDateiMenuOffersTheLastFourFilesNewestFirst)
{
    startRestored();
    QStringList paths;
    for (const char *name : {"a.dig", "b.dig", "c.dig", "d.dig", "e.dig"})
        paths << file(name);
    // After opening a to e in order, the list is e, d, c, b, since it keeps at most four.
    for (const QString &p : paths)
        form()->openFile(p);
    // A save counts as well, and a file chosen again moves to the front.
    m_desktop.fileNames.push_back(paths[2]);
    child<QAction>("Speichern1")->trigger();
    const QStringList expected{paths[2], paths[4], paths[3], paths[1]};
    EXPECT_EQ(form()->recentFiles(), expected);
    const char *items[] = {"RecentFile1", "RecentFile2", "RecentFile3", "RecentFile4"};
    for (int i = 0; i < 4; ++i) {
        auto *item = child<QAction>(items[i]);
        EXPECT_TRUE(item->isVisible());
        // Items read "&1 path", numbered from 1 in list order.
        EXPECT_EQ(item->text(), QStringLiteral("&%1 %2").arg(i + 1).arg(expected[i]));
    }

    // RecentFile3 is d, and loading it moves it to the front: d, c, e, b.
    child<QAction>("RecentFile3")->trigger();
    EXPECT_EQ(text("FileInfo"), paths[3]);
    EXPECT_EQ(form()->recentFiles().first(), paths[3]);

    // A file that is gone: the error box, and it leaves the list.
    EXPECT_EQ(form()->recentFiles().value(2), paths[4]);
    // e, now third, is deleted. Choosing it shows the error box and drops it from the list,
    // leaving three items, so the fourth item is hidden.
    QFile::remove(paths[4]);
    child<QAction>("RecentFile3")->trigger();
    ASSERT_EQ(m_desktop.errors.size(), 1);
    EXPECT_TRUE(m_desktop.errors[0].contains(paths[4]));
    EXPECT_FALSE(form()->recentFiles().contains(paths[4]));
    EXPECT_FALSE(child<QAction>("RecentFile4")->isVisible());
}

// The designed items of each menu keep their rows; every addition follows them below a
// separator of its own (the recent files only when there are any).
TEST_F(OpenFilesTest, TheMenusShowTheirDesignedItemsFirstAndTheAdditionsBelowThem)
{
    startRestored();
    // The names of the visible items in order, with a submenu given by its menu's object name.
    const auto rows = [this](const char *menu) {
        QStringList names;
        for (const QAction *a : child<QMenu>(menu)->actions())
            if (a->isVisible()) names << (a->menu() ? a->menu()->objectName() : a->objectName());
        return names.join(u' ');
    };
    // clang-format off
    EXPECT_EQ(rows("Datei1"), "Laden1 Speichern1 N1 Quit1 FileAdditions Kennlinie1");
    EXPECT_EQ(rows("Kommunikation1"), "MenueAuslesen MenueParametrieren MenueKalPar xxx1 CommPortSetup1 PortAdditions PortAssign1 TaskAdditions MenuePruefen MenueVerlauf MenueSchreibenPruefen MenueVergleichen MenueAuftrag");
    EXPECT_EQ(rows("Hilfe1"), "Hilfe2 N2 About1");
    // clang-format on
    form()->openFile(file("a.dig"));
    EXPECT_EQ(rows("Datei1"),
              "Laden1 Speichern1 N1 Quit1 FileAdditions Kennlinie1 RecentFilesStart RecentFile1");
}

TEST_F(OpenFilesTest, AFileWhoseNameIsNotUtf8LoadsFromTheCommandLineADropAndTheRecentFiles)
{
    startRestored();
    // A path whose name holds the byte 0xff, which is not valid UTF-8.
    const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/n\xffn.dig";
    const QString name = zor::fileNameFromBytes(bytes);
    zor::writeWholeFile(name, settingsFile(settingsLines("4", " 1000")));
    // The name as shown, with that byte replaced by U+FFFD.
    const QString shown = m_dir.path() + QStringLiteral("/n\uFFFDn.dig");

    form()->openFile(name); // as main() hands it over
    EXPECT_EQ(m_desktop.errors, QStringList());
    EXPECT_EQ(text("FileInfo"), shown);
    EXPECT_EQ(text("Skalin1"), QStringLiteral("    4"));

    // Another range is loaded first, so the drop's load shows as a change back to 10 V.
    form()->openFile(file("other.dig", "1"));
    // A file URL built from the raw bytes, percent-encoded but keeping the slashes.
    EXPECT_TRUE(drop(child<QWidget>("Skalin1"),
                     {QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))}));
    EXPECT_EQ(m_desktop.errors, QStringList());
    EXPECT_EQ(text("FileInfo"), shown);
    EXPECT_EQ(child<QComboBox>("SelectRange")->currentText(), QStringLiteral("10 V"));

    // Opening other.dig again puts the name that is not UTF-8 second on the recent list.
    form()->openFile(file("other.dig", "1"));
    ASSERT_EQ(form()->recentFiles().value(1), shown) << "kept as it shows";
    // Loads through the recent item, which holds the name as it shows, with no error.
    child<QAction>("RecentFile2")->trigger();
    EXPECT_EQ(m_desktop.errors, QStringList());
    EXPECT_EQ(child<QComboBox>("SelectRange")->currentText(), QStringLiteral("10 V"));
}

// The keys act on the window; the menus show no key beside their items.
TEST_F(OpenFilesTest, KeysOfTheMenusAndF1ForTheHelpOfTheLanguage)
{
    startRestored();
    // Ctrl+O and Ctrl+S reach the FakeDesktop's file dialogs, the open dialog first and then the
    // save dialog.
    QTest::keyClick(form(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(form(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_desktop.dialogs.size(), 2);
    EXPECT_FALSE(m_desktop.dialogs[0].save);
    EXPECT_TRUE(m_desktop.dialogs[1].save);
    QStringList shown;
    MainWindow::setModalRunner([&shown](QDialog &d) { shown << d.metaObject()->className(); });
    // F1 opens the help of the current language: German, then English after the switch.
    QTest::keyClick(form(), Qt::Key_F1);
    child<QAction>("MLanguage")->trigger();
    QTest::keyClick(form(), Qt::Key_F1);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("GermanHelpBox"), QStringLiteral("EnglishHelpBox")}));
    for (const char *item : {"Laden1", "Speichern1", "Quit1", "Hilfe2"})
        EXPECT_TRUE(child<QAction>(item)->shortcut().isEmpty()) << item;
    // Ctrl+Q quits and closes the window.
    QTest::keyClick(form(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form()->isVisible());
}
