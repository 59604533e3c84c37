// The main window's settings files: the restore at start, the save at close and Exit, and the
// load and save commands of the Datei menu. The file format is the settings core's.
#include "config/Numbers.h"
#include "config/Scaling.h"
#include "link/Link.h"
#include "link/Port.h"
#include "platform/Desktop.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/Scheduler.h"
#include "settings/RecentFiles.h"
#include "settings/SettingsFile.h"
#include "gui/MainWindow.h"
#include "gui/PortDialog.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <utility>
#include <QPlainTextEdit>

using zor::T;
using zor::Text;
using zor::config::Effects;
using zor::config::Record;
namespace cfg = zor::config;
namespace sh = zor::settings;

namespace {

// File dialogs of the load (OpenFile) and save (SaveFile) commands.
const QString kSettingsSuffix = QStringLiteral("dig");
// The file dialogs suggest this name while no file has been loaded or saved yet.
const QString kInitialDialogName = QStringLiteral("default");
const zor::Desktop::FileFilter kDigFilter{QStringLiteral("48x24 files  *.dig"),
                                                 QStringLiteral("*.dig")};
const zor::Desktop::FileFilter kAllFilter{QStringLiteral("all  *.*"), QStringLiteral("*.*")};
// Loading offers .dig files and all files; saving offers only .dig.
const QList<zor::Desktop::FileFilter> kOpenFilters{kDigFilter, kAllFilter};
const QList<zor::Desktop::FileFilter> kSaveFilters{kDigFilter};

} // namespace

void MainWindow::FormCreate()
{
    zor::FillTextTable();
    // Port 1 is the default until the settings lines set another.
    m_link.PortNumber = 1;
    // With an init file the settings are restored. Without one (a first start) the start timer
    // runs, and its handler beeps and shows the port dialog.
    if (QFileInfo::exists(sh::kInitFileName)) {
        // Says whether any lines were obtained: a failure in readSettingsFile leaves it false, and
        // a failure in a later step leaves it true, so the recovery knows whether there are lines
        // to reuse.
        bool read = false;
        try {
            m_dateimem = sh::readSettingsFile(sh::kInitFileName);
            read = true;
            m_ui->dateimem->setPlainText(m_dateimem.join(QLatin1Char('\n')));
            applySettingsFromLines(m_dateimem);
            onRecord([](Record &r, Effects &) { cfg::ApplyInputRange(r); });
            showPortName();
            onRecord([this](Record &r, Effects &fx) {
                r.skalin2 = cfg::padField(sh::lineAt(m_dateimem, 7));
                cfg::RecomputeScaling(r, fx);
            });
        } catch (const zor::Error &e) {
            // The start ends here, as it always has; but what the next close saves is a valid
            // state, and the box says after its message where the file was damaged.
            throw recoverFromDamagedInitFile(e, read);
        }
    } else {
        m_starttimer->start();
    }
    // Only 0 and 1 are known languages; a larger stored value becomes 0 before the texts are
    // applied.
    if (zor::Language > 1)
        zor::Language = 0;
    ApplyLanguage(zor::Language);
}

// Rebuilds the record, the port and the language from the lines that could be read and checks the
// COM item the recovery chose. It then returns a two-language error that names the file, the line
// where taking stopped and the lines that fell back to first-start values.
zor::Error MainWindow::recoverFromDamagedInitFile(const zor::Error &cause, bool linesRead)
{
    static constexpr zor::Phrase kUnread{"%1: es gelten die Werte des ersten Starts",
                                         "%1: the values of a first start apply"};
    static constexpr zor::Phrase kStopped{"%1, %2: ab hier gelten die Werte des ersten Starts",
                                          "%1, %2: from here on the values of a first start apply"};
    static constexpr zor::Phrase kDefaults{
        "Auch für diese Zeilen gelten die Werte des ersten Starts: %1",
        "These lines take the values of a first start too: %1"};
    static constexpr zor::Phrase kLine{"Zeile %1", "line %1"};
    sh::Recovery recovery;
    // Starts at item 1; the recovery can change it through the target, and m_com is indexed with
    // checkedPortItem - 1.
    int checked = 1;
    onRecord([&](Record &r, Effects &fx) {
        sh::SettingsTarget t{r, m_link.PortName, m_link.PortNumber, m_link.PowerOn,
                             m_link.SignalOn, zor::Language, checked};
        // An unreadable file passes an empty list, so every value takes its first-start default.
        recovery = sh::RecoverSettingsLines(t, linesRead ? m_dateimem : QStringList(), fx);
        m_com[t.checkedPortItem - 1]->setChecked(true);
    });
    showPortName();
    const QString path = QFileInfo(sh::kInitFileName).absoluteFilePath();
    const auto text = [&](int language) {
        // The error's own message first, as the restore has always reported it.
        const QString message = cause.shown(language) + u'\n';
        // Nothing was read, so the text gives only the error and the path.
        if (!linesRead) return message + zor::say(kUnread, language).arg(path);
        const auto named = [language](int n) {
            const QString line = zor::say(kLine, language).arg(n);
            const QString meaning = sh::lineMeaning(n, language);
            return meaning.isEmpty() ? line : line + QStringLiteral(" (") + meaning + u')';
        };
        QStringList lines;
        if (recovery.stoppedAt)
            lines << zor::say(kStopped, language).arg(path, named(*recovery.stoppedAt));
        QStringList earlier;
        for (int n : recovery.notTaken)
            earlier << named(n);
        if (!earlier.isEmpty())
            lines << zor::say(kDefaults, language).arg(earlier.join(QStringLiteral(", ")));
        return message + lines.join(u'\n');
    };
    // Builds one text for language 0 and one for language 1.
    return zor::Error(text(0), text(1));
}

void MainWindow::applySettingsFromLines(const QStringList &lines)
{
    // The last checked COM item (1..4) is the start value; if none is checked, it is 1.
    int checked = 1;
    for (int i = 0; i < 4; ++i)
        if (m_com[i]->isChecked())
            checked = i + 1;
    try {
        onRecord([&](Record &r, Effects &fx) {
            sh::SettingsTarget t{r, m_link.PortName, m_link.PortNumber, m_link.PowerOn,
                                 m_link.SignalOn, zor::Language, checked};
            sh::ApplySettingsLines(t, lines, fx);
        });
    } catch (...) {
        m_com[checked - 1]->setChecked(true);
        throw;
    }
    m_com[checked - 1]->setChecked(true);
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // The close is accepted after FormClose has run under zor::guarded.
    zor::guarded([this] { FormClose(); });
    e->accept();
}

void MainWindow::buildSettingsLines()
{
    onRecord([this](Record &r, Effects &) {
        // A local that BuildSettingsLines may write to; it is not read afterwards.
        int checked = 1;
        sh::SettingsTarget t{r, m_link.PortName, m_link.PortNumber, m_link.PowerOn,
                             m_link.SignalOn, zor::Language, checked};
        m_dateimem = sh::BuildSettingsLines(t);
    });
    m_ui->dateimem->setPlainText(m_dateimem.join(QLatin1Char('\n')));
}

void MainWindow::closingSteps()
{
    buildSettingsLines();
    // A failed write of the init file gives one beep and the close goes on.
    writeInitFile(1);
    // The port is closed only after the settings have been built and written.
    m_link.port().close();
}

// A write error is not passed on; it only beeps beepsOnFailure times, so 0 is silent.
void MainWindow::writeInitFile(int beepsOnFailure)
{
    try {
        sh::writeSettingsFile(sh::kInitFileName, m_dateimem);
    } catch (const zor::Error &) {
        for (int i = 0; i < beepsOnFailure; ++i)
            zor::desktop().beep();
    }
}

void MainWindow::FormClose() { closingSteps(); }

void MainWindow::Quit1Click()
{
    closingSteps();
    close(); // runs FormClose, which performs the closing steps again
}

void MainWindow::starttimerTimer()
{
    // Stopped first so that it fires only once. std::exchange empties m_pendingFile before the
    // load, so a load that throws is not tried again.
    m_starttimer->stop();
    zor::desktop().beep();
    if (m_windows.portDialog)
        runModal(*m_windows.portDialog);
    if (!m_pendingFile.isEmpty())
        loadSettingsFile(std::exchange(m_pendingFile, QString()));
}

void MainWindow::showFileName(const QString &path)
{
    m_ui->FileInfo->setText(path);
    m_ui->FileInfo->setToolTip(path);
}

void MainWindow::Speichern1Click()
{
    const auto path = zor::desktop().saveFileName(kSaveFilters, kSettingsSuffix,
                                                  m_saveFileName.isEmpty() ? kInitialDialogName
                                                                           : m_saveFileName);
    // A cancelled dialog changes nothing.
    if (!path)
        return;
    if (QFileInfo::exists(*path)) {
        const QString q = zor::FormatText(Text::OverwriteQuestion, *path);
        // Only Yes overwrites; No and Cancel both leave the file untouched.
        if (zor::desktop().askYesNoCancel(q) != zor::Desktop::Answer::Yes)
            return;
    }
    m_saveFileName = *path;
    buildSettingsLines();
    // The same lines go to the chosen file and to the init file, so the next start restores what
    // was saved. If a write throws, the open name, the shown name and the recent list stay as they
    // were.
    sh::writeSettingsFile(*path, m_dateimem);
    sh::writeSettingsFile(sh::kInitFileName, m_dateimem);
    // The next load dialog starts at the file just saved.
    m_openFileName = *path;
    showFileName(*path);
    appendMem(T(Text::SettingsSaved));
    rememberFile(*path);
}

void MainWindow::Laden1Click()
{
    const auto path = zor::desktop().openFileName(kOpenFilters, kSettingsSuffix,
                                                  m_openFileName.isEmpty() ? kInitialDialogName
                                                                           : m_openFileName);
    if (!path)
        return;
    loadSettingsFile(*path);
}

void MainWindow::loadSettingsFile(const QString &path)
{
    // A read error throws before any state has changed.
    m_dateimem = sh::readSettingsFile(path);
    m_ui->dateimem->setPlainText(m_dateimem.join(QLatin1Char('\n')));
    ConfigFileName = path;
    m_openFileName = path; // the next load starts with the file last loaded or saved
    applySettingsFromLines(m_dateimem);
    // The loaded port and switch states are put on the interface lines, and the power-on timer is
    // started.
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, true);
    m_powerontimer->start();
    setSwitchChecked(m_ui->switchpower, m_link.PowerOn);
    setSwitchChecked(m_ui->switchsignal, m_link.SignalOn);
    ApplyInputRangeWithComInfo();
    onRecord([this](Record &r, Effects &fx) {
        r.skalin2 = cfg::padField(sh::lineAt(m_dateimem, 7));
        cfg::RecomputeScaling(r, fx);
    });
    showFileName(ConfigFileName);
    appendMem(T(Text::SettingsLoaded));
    m_ui->Panel1->setFocus(Qt::OtherFocusReason);
    rememberFile(path);
}

// ---- files from elsewhere: the command line, a drop, the recent files ------------------------

void MainWindow::openFile(const QString &path)
{
    // While the start timer is pending, the file waits and starttimerTimer loads it; a later
    // request replaces an earlier one.
    if (m_starttimer->isActive()) {
        m_pendingFile = path;
        return;
    }
    loadSettingsFile(path);
}

void MainWindow::openRecentFile(const QString &path)
{
    // Only a zor::Error removes the path; other exceptions pass through with the list unchanged.
    try {
        openFile(path);
    } catch (const zor::Error &) {
        // A file that is gone or broken leaves the list; the error box says why.
        sh::RecentFiles::remove(path);
        showRecentFiles();
        throw;
    }
}

void MainWindow::rememberFile(const QString &path)
{
    // The path is added, then the menu is redrawn from the stored list.
    sh::RecentFiles::add(path);
    showRecentFiles();
}

QStringList MainWindow::recentFiles() const
{
    return sh::RecentFiles::load();
}

void MainWindow::showRecentFiles()
{
    const Ui::MainWindow &ui = *m_ui;
    const QStringList files = sh::RecentFiles::load();
    QAction *items[] = {ui.RecentFile1, ui.RecentFile2, ui.RecentFile3, ui.RecentFile4};
    // One action per stored slot, so kMaxFiles must not exceed the four actions. Slots without a
    // file are hidden.
    for (int i = 0; i < sh::RecentFiles::kMaxFiles; ++i) {
        const bool shown = i < files.size();
        items[i]->setVisible(shown);
        if (!shown)
            continue;
        // "&1 /path/tank3.dig": the number is the access key; an '&' of the path stays one.
        QString label = files[i];
        // A path such as a&b.dig becomes a&&b.dig and is shown as a&b.dig.
        label.replace(u'&', QStringLiteral("&&"));
        items[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        // The action keeps the unescaped path for opening.
        items[i]->setData(files[i]);
    }
    // The action named RecentFilesStart is shown only while at least one file is listed.
    for (QAction *a : ui.Datei1->actions())
        if (a->objectName() == QLatin1String("RecentFilesStart"))
            a->setVisible(!files.isEmpty());
}

QString MainWindow::droppedSettingsFile(const QMimeData *mime)
{
    // Only a single URL counts; dropping two files gives an empty result.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().first();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // The test ignores case, so TANK.DIG passes. Any other file gives an empty string, which
    // callers read as "no settings file".
    return path.endsWith(QLatin1String(".dig"), Qt::CaseInsensitive) ? path : QString();
}
