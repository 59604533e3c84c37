#pragma once

#include "texts/Text.h"

#include "config/Record.h"
#include "meter/DeviceBlock.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QMimeData;
class QDialog;
class QRadioButton;

namespace Ui {
class MainWindow;
}

namespace zor {
class Error;
class OneShotTimer;
class Scheduler;
namespace link {
class Link;
}
namespace history {
struct JobInfo;
struct TaskRecord;
} // namespace history
namespace tasks {
struct TaskRequest;
}
} // namespace zor

namespace zor::gui {
class CharacteristicWindow;
}

class PortDialog;
class TaskDialog;
class GermanHelpBox;
class EnglishHelpBox;
class AboutBox;

// The main window: the configuration, the switches, the port menu, the task buttons.
// The form is MainWindow.ui; its handlers live by concern in MainWindowEditing.cpp (the
// configuration), MainWindowPorts.cpp (port choice and switches), MainWindowFiles.cpp (settings
// files, start and close), MainWindowHelpBar.cpp (the help bar) and MainWindowHistory.cpp (the
// meter history, restore and the read-back after a write).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(zor::Scheduler &scheduler, zor::link::Link &link, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The windows created after this one; FormCreate touches none of them.
    struct Windows
    {
        PortDialog *portDialog = nullptr;
        QDialog *taskDialog = nullptr;
        EnglishHelpBox *englishHelp = nullptr;
        GermanHelpBox *germanHelp = nullptr;
        AboutBox *about = nullptr;
        QDialog *portAssignment = nullptr;
    };
    void setWindows(const Windows &w) { m_windows = w; }

    // The configuration as the controls hold it at this moment.
    zor::config::Record &record();
    zor::config::Effects &effects();
    // The controls show the record again after a read task decoded into it.
    void recordDecoded();

    // The task dialog asks for the task the selector names and re-applies the switches when
    // it closes.
    void attachTaskDialog(TaskDialog &taskForm);
    // The user's choice: read the meter back after writing it.
    bool verifyAfterWrite() const;

    void appendMem(const QString &line);
    QStringList memLines() const;

    // The first-run dialog's OK: the port and the default configuration.
    void applyFirstRunChoice(int port);

    void ApplyLanguage(int language);
    void ApplyInputRangeWithComInfo();

    // Handlers, named after their component and event.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void Quit1Click();
    void starttimerTimer();
    void Kommunikation1Click();
    void ReadbuttClick();
    void SkalbuttClick();
    void KalParButtClick();
    void MLanguageClick();
    void SelectRangeChange(int index);
    void DPClick(int button);
    void GrenzwertartClick();
    void polaritaetClick();
    void FieldExit(int field);
    void Testin1KeyPress();
    void COMClick(int n);
    void PortAssign1Click();
    void ComInfoDblClick();
    void switchpowerClick();
    void switchsignalClick();
    void powerontimerTimer();
    void Timer2Timer();
    void Timer3Timer();
    void Speichern1Click();
    void Laden1Click();
    void Hilfe2Click();
    void About1Click();
    void Image1DblClick();
    void MenueVerlaufClick();
    void MenuePruefenClick();
    // The checks against the configuration shown: write it and check the meter in one task
    // (starts at once, then opens the report), or compare the meter with it.
    void MenueSchreibenPruefenClick();
    void MenueVergleichenClick();
    // The instrument and job of the next task (technician and company kept for the user).
    void MenueAuftragClick();
    // The characteristic window: the menu item and a double click on Testout1 open it.
    void Kennlinie1Click();
    void characteristicLanguage(int language);
    void characteristicRecord();
    zor::gui::CharacteristicWindow *characteristicWindow() const { return m_characteristic; }

    // Loads a settings file as the load command does, without its dialog (a file named on the
    // command line, dropped on the window, or chosen from the recent files). At a first start it
    // waits until the port dialog has closed, so that its defaults do not replace the file's.
    void openFile(const QString &path);
    // The recent files the Datei menu shows, newest first.
    QStringList recentFiles() const;

    // Runs a modal window of ours; tests replace it to act inside the window instead of a
    // nested event loop. Afterwards the main window is active again.
    static void setModalRunner(std::function<void(QDialog &)> runner);
    void runModal(QDialog &dialog);

    QString helpText() const;
    zor::OneShotTimer &timer(const char *name);

signals:
    // The captions were set for a language (start, language switch): other windows follow.
    void languageApplied(int language);
    // The controls show a changed configuration (an edit, a load, a read, a switch of mode).
    void recordChanged();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    class MemEffects;
    // Colours, fonts, pictures and the decimal-point buttons under the digits.
    void decorate();
    void finishMenu();
    void connectHandlers();
    void setupHelpMap();
    void readControls();
    void writeControls();
    // Runs a configuration operation on the record; the controls show its effects even when it
    // throws (the error then goes on to the guard).
    void onRecord(const std::function<void(zor::config::Record &, zor::config::Effects &)> &op);
    // BuildSettingsLines into dateimem from the state.
    void buildSettingsLines();
    void closingSteps();
    void writeInitFile(int beepsOnFailure);
    void setHelp(std::optional<zor::Text> entry); // none empties the bar
    // ComInfo: the port's name, and the device behind it as its tooltip.
    void showPortName();
    // The device behind each port and where it came from, as tooltips of ComInfo and the port
    // items; the assignment item's caption.
    void showPortTips(int language);
    void portItemsLanguage(int language);
    void setSwitchChecked(QCheckBox *box, bool checked);
    void applySettingsFromLines(const QStringList &lines);
    // A damaged "initdig.txt": a valid state from the lines before the damage, and the error to
    // show. linesRead: the file was read (else nothing of it is taken).
    zor::Error recoverFromDamagedInitFile(const zor::Error &cause, bool linesRead);
    void showFileName(const QString &path);
    // The task dialog for the task the selector names; then the offer to give a meter back the
    // words a calibration took from it.
    void runTaskDialog();
    // What the task dialog prepares: the selector's task with the configuration, or a restore.
    zor::tasks::TaskRequest taskRequest();
    std::optional<zor::meter::Words> restoreWords() const;
    // The task dialog closes: before and after it gives the port the switches' levels.
    void taskDialogClosing();
    void taskDialogClosed();
    // Records the task dialog's tasks in the meter history.
    void attachHistory(TaskDialog &taskForm);
    void offerGiveBack();
    void takeRecordedWords(const zor::history::TaskRecord &record, bool asLeft);
    void restoreRecord(const zor::history::TaskRecord &record);
    void saveReport(const zor::history::TaskRecord &record);
    // The instrument and job of a record, typed into the job form.
    void editJob(const zor::history::TaskRecord &record);
    // The job form's details for the next task, technician and company as the user gave last.
    zor::history::JobInfo nextJob() const;
    // A write and check's report, kept beside the history and opened.
    void openCheckReport(qint64 id);
    void applyHistoryLanguage(int language);
    // The load command's steps after its dialog.
    void loadSettingsFile(const QString &path);
    void openRecentFile(const QString &path);
    void rememberFile(const QString &path);
    void showRecentFiles();
    // A drag that carries one local .dig file.
    static QString droppedSettingsFile(const QMimeData *mime);

    zor::Scheduler &m_scheduler;
    zor::link::Link &m_link;
    std::unique_ptr<Ui::MainWindow> m_ui;
    QRadioButton *m_dp[5];  // DP0 … DP4
    QAction *m_com[4];      // COM11 … COM41
    zor::config::Record m_rec;
    std::unique_ptr<MemEffects> m_effects;
    Windows m_windows;
    zor::gui::CharacteristicWindow *m_characteristic = nullptr; // a child window of ours
    bool m_firstActivationDone = false;
    bool m_taskCalibrate = false;
    bool m_taskConfigure = false;
    bool m_taskCompare = false;    // compare the meter with the configuration
    bool m_taskWriteCheck = false; // write the configuration and check the meter
    QString m_openFileName;   // OpenFile's file name
    QString m_saveFileName;   // SaveFile's file name
    QString ConfigFileName;
    QStringList m_dateimem;
    QString m_pendingFile; // to load once the first-run dialog has closed

    std::unique_ptr<zor::OneShotTimer> m_starttimer, m_powerontimer, m_Timer2, m_Timer3;

    struct HistoryParts;
    std::unique_ptr<HistoryParts> m_history;

    // Help bar: element → its text (none empties the bar); mouse moves and focus entries.
    QHash<QObject *, std::function<std::optional<zor::Text>()>> m_helpMove;
    QHash<QObject *, zor::Text> m_helpFocus;
};
