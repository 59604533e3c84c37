// The main window's part of the meter history: recording the task dialog's tasks, the history
// window and its actions (take words, restore, report), the read-back option, and giving a
// meter back its words when a calibration stopped half-way.
#include "config/Scaling.h"
#include "report/ServiceReport.h"
#include "link/Link.h"
#include "link/Port.h"
#include "meter/FieldComparison.h"
#include "meter/MeterLimits.h"
#include "platform/Desktop.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/UserSettings.h"
#include "gui/JobDialog.h"
#include "gui/MainWindowHistory.h"
#include "gui/TaskDialog.h"
#include "gui/WindowPlacement.h"
#include "tasks/TaskSequence.h"
#include "texts/Phrase.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using zor::Phrase;
using zor::say;
using zor::config::Effects;
using zor::config::Record;
namespace hi = zor::history;

namespace {

// The user-settings key for the verify-after-write check; attachHistory reads it and
// MenuePruefenClick writes it.
const QString kVerifyKey = QStringLiteral("tasks/verifyAfterWrite");

constexpr Phrase kHistoryItem{"&Verlauf…", "&history…"};
constexpr Phrase kVerifyItem{"&Nach dem Schreiben zurücklesen", "&verify after write"};
constexpr Phrase kWriteCheckItem{"&Schreiben und prüfen", "write and chec&k"};
constexpr Phrase kCompareItem{"Mit &Datei vergleichen…", "compare with &file…"};
constexpr Phrase kJobItem{"&Messstelle und Auftrag…", "&instrument and job…"};
// %1 is the as-found or as-left wording, %2 the record id and %3 its time, as filled in
// takeRecordedWords.
constexpr Phrase kTaken{"Gerätedaten %1 aus dem Verlauf (Nr. %2, %3) übernommen",
                        "device data %1 taken from the history (no. %2, %3)"};
constexpr Phrase kFound{"wie vorgefunden", "as found"};
constexpr Phrase kLeft{"wie hinterlassen", "as left"};
constexpr Phrase kReportSaved{"Bericht gespeichert: %1", "report saved: %1"};
// %1 is the words written last, %2 the as-found words, both as filled in offerGiveBack.
constexpr Phrase kGiveBackQuestion{
    "Die Kalibrierung wurde nicht abgeschlossen: das Gerät hält jetzt die zuletzt geschriebenen "
    "Wörter (%1), seine bisherige Kalibrierung ist verloren.\n\n"
    "Die Gerätedaten wie vorgefunden (%2) zurückschreiben?",
    "The calibration did not complete: the device now holds the words written last (%1), its "
    "former calibration is lost.\n\nWrite the device data as found (%2) back?"};
constexpr Phrase kKeeps{"Das Gerät hält die zuletzt geschriebenen Wörter (%1). Seine Daten wie "
                        "vorgefunden stehen im Verlauf (Kommunikation, Verlauf…).",
                        "the device holds the words written last (%1). Its data as found are in "
                        "the history (communication, history…)."};
constexpr Phrase kNotGivenBack{"Das Zurückschreiben ist nicht gelungen. Die Gerätedaten wie "
                               "vorgefunden stehen im Verlauf (Kommunikation, Verlauf…).",
                               "writing back failed. The device data as found are in the "
                               "history (communication, history…)."};
const zor::Desktop::FileFilter kPdfFilter{QStringLiteral("PDF  *.pdf"), QStringLiteral("*.pdf")};

} // namespace

// Wires the task dialog: its request callback, its close signals and its decoded records come to
// this window, then the history recorder is attached.
void MainWindow::attachTaskDialog(TaskDialog &taskForm)
{
    taskForm.setRequest([this] { return taskRequest(); });
    connect(&taskForm, &TaskDialog::closing, this, &MainWindow::taskDialogClosing);
    connect(&taskForm, &TaskDialog::closed, this, &MainWindow::taskDialogClosed);
    connect(&taskForm, &TaskDialog::recordDecoded, this, &MainWindow::recordDecoded);
    attachHistory(taskForm);
}

zor::tasks::TaskRequest MainWindow::taskRequest()
{
    using zor::tasks::TaskKind;
    zor::tasks::TaskRequest r;
    // Later lines override earlier ones. Calibrate with configure gives CalibrateAndWrite,
    // configure alone gives Write, otherwise Read. Compare then makes Verify, write-check makes
    // WriteAndCheck, and pending restore words beat all of them; for example, configure with
    // write-check gives WriteAndCheck.
    r.kind = m_taskCalibrate && m_taskConfigure ? TaskKind::CalibrateAndWrite
             : m_taskConfigure                  ? TaskKind::Write
                                                : TaskKind::Read;
    if (m_taskCompare) r.kind = TaskKind::Verify;
    if (m_taskWriteCheck) r.kind = TaskKind::WriteAndCheck;
    if (const auto words = restoreWords()) {
        r.kind = TaskKind::Restore;
        r.restoreWords = *words;
    }
    // The request holds the addresses of the window's record and effects, not copies.
    r.record = &record();
    r.effects = &effects();
    r.verifyAfterWrite = verifyAfterWrite();
    return r;
}

void MainWindow::attachHistory(TaskDialog &taskForm)
{
    // The parts are created once; attaching another dialog keeps the store and the sync worker but
    // replaces taskForm and the recorder.
    if (!m_history) m_history = std::make_unique<HistoryParts>();
    HistoryParts &h = *m_history;
    h.taskForm = &taskForm;
    // The recorder calls this for each task, so the port, device name, range and file are taken as
    // they stand at that moment.
    h.recorder = std::make_unique<hi::TaskRecorder>(h.store, [this] {
        hi::TaskContext c{QStringLiteral("zor48x24"), m_link.PortName,
                          m_link.port().deviceName(m_link.PortNumber), record().rangeIndex,
                          ConfigFileName, std::nullopt};
        // What a write or a check is checked against: the configuration shown.
        if ((m_taskConfigure || m_taskCompare || m_taskWriteCheck) && !restoreWords()) {
            try {
                // expected stays empty when configurationWords throws.
                c.expected = zor::meter::configurationWords(record());
            } catch (const zor::Error &) {
                // A configuration the meter cannot hold is refused before a byte is sent.
            }
        }
        // The pending job, with technician and company filled in from the stored user job where
        // they are empty.
        c.job = nextJob();
        return c;
    });
    h.recorder->onWarning = [this](const QString &line) {
        appendMem(line);
        // Shown before a wait for the history, which keeps the event loop from painting.
        m_ui->Mem->viewport()->repaint();
    };
    // Limit notes compare the record with the sequence's block and the words. taskForm is captured
    // by reference, so the dialog must outlive the recorder.
    h.recorder->notesFor = [this, &taskForm](const zor::meter::Words &words) {
        return zor::meter::limitNotes(record(), taskForm.sequence().block(), words, zor::Language);
    };
    // After a record is stored: a shown history window jumps to it, the pending job is cleared,
    // sync restarts, and a write-and-check task that is not a restore gets its PDF report.
    h.recorder->onRecorded = [this](qint64 id) {
        if (m_history->window && m_history->window->isVisible()) {
            m_history->window->refresh();
            m_history->window->choose(id);
        }
        // The instrument's details belong to the task just recorded; the next meter has its own.
        m_history->nextJob = hi::JobInfo{};
        m_history->sync->start();
        if (m_taskWriteCheck && !restoreWords()) zor::guarded([this, id] { openCheckReport(id); });
    };
    taskForm.sequence().addObserver(h.recorder.get());
    // The menu check is restored from user settings and is unchecked by default.
    m_ui->MenuePruefen->setChecked(zor::userSettings()->value(kVerifyKey, false).toBool());
    // Only one sync worker is made; it starts here and again after each recorded task or job edit.
    if (!h.sync) {
        h.sync = std::make_unique<hi::SyncWorker>(h.store.path());
        // A server that does not answer is said once per try; the records stay here.
        connect(h.sync.get(), &hi::SyncWorker::finished, this, [this] {
            const auto &result = m_history->sync->last();
            if (result && result->failure) appendMem(result->text(zor::Language));
        });
        h.sync->start();
    }
}

std::optional<zor::meter::Words> MainWindow::restoreWords() const
{
    // Restore words exist only during the restore runs of restoreRecord and offerGiveBack, which
    // reset them afterwards.
    return m_history ? m_history->restore : std::nullopt;
}

bool MainWindow::verifyAfterWrite() const
{
    return m_ui->MenuePruefen->isChecked();
}

void MainWindow::applyHistoryLanguage(int language)
{
    m_ui->MenueVerlauf->setText(say(kHistoryItem, language));
    m_ui->MenuePruefen->setText(say(kVerifyItem, language));
    m_ui->MenueSchreibenPruefen->setText(say(kWriteCheckItem, language));
    m_ui->MenueVergleichen->setText(say(kCompareItem, language));
    m_ui->MenueAuftrag->setText(say(kJobItem, language));
    if (m_history && m_history->window) m_history->window->applyLanguage();
}

void MainWindow::MenuePruefenClick()
{
    zor::userSettings()->setValue(kVerifyKey, m_ui->MenuePruefen->isChecked());
}

void MainWindow::runTaskDialog()
{
    if (!m_windows.taskDialog) return;
    runModal(*m_windows.taskDialog);
    // Compare and write-check are cleared after the modal run, but calibrate and configure stay. A
    // half-finished calibration is then offered back.
    m_taskCompare = false;
    m_taskWriteCheck = false;
    offerGiveBack();
}

void MainWindow::MenueSchreibenPruefenClick()
{
    if (!m_history || !m_history->taskForm) return;
    // With configure and write-check set, taskRequest gives WriteAndCheck.
    m_taskCalibrate = false;
    m_taskConfigure = true;
    m_taskWriteCheck = true;
    // The item says what it does: the task starts without the question.
    m_history->taskForm->startOnShow();
    runTaskDialog();
}

void MainWindow::MenueVergleichenClick()
{
    // With calibrate and configure cleared, m_taskCompare makes the kind Verify.
    m_taskCalibrate = false;
    m_taskConfigure = false;
    m_taskCompare = true;
    runTaskDialog();
}

void MainWindow::editJob(const hi::TaskRecord &r)
{
    // r lives in the history window's list, which a refresh replaces.
    const qint64 id = r.id;
    // A modal dialog with the history window as its parent; afterwards the history window is
    // brought to the front again.
    JobDialog form(m_history->window.get());
    form.setJob(r.job);
    // accepted records an OK; the connection ends with form when the method returns.
    bool accepted = false;
    connect(&form, &QDialog::accepted, this, [&accepted] { accepted = true; });
    runModal(form);
    m_history->window->raise();
    m_history->window->activateWindow();
    if (!accepted) return;
    const hi::JobInfo job = form.job();
    m_history->store.addTextVersion(id, job); // the record stays as it is
    // Sync restarts to send the new text version; the list is refreshed and the record is chosen
    // again by its id.
    m_history->sync->start();
    m_history->window->refresh();
    m_history->window->choose(id);
    // Technician and company become the user defaults that nextJob fills into empty fields.
    hi::rememberUser(job);
}

void MainWindow::MenueAuftragClick()
{
    if (!m_history) return;
    JobDialog form(this);
    form.setJob(nextJob());
    bool accepted = false;
    connect(&form, &QDialog::accepted, this, [&accepted] { accepted = true; });
    runModal(form);
    if (!accepted) return;
    // The job applies only to the next recorded task; onRecorded clears it.
    m_history->nextJob = form.job();
    hi::rememberUser(m_history->nextJob);
}

hi::JobInfo MainWindow::nextJob() const
{
    // Needs m_history. A typed technician or company stays; an empty one takes the stored user
    // value.
    hi::JobInfo job = m_history->nextJob;
    const hi::JobInfo user = hi::userJob();
    if (job.technician.isEmpty()) job.technician = user.technician;
    if (job.company.isEmpty()) job.company = user.company;
    return job;
}

void MainWindow::openCheckReport(qint64 id)
{
    const std::optional<hi::TaskRecord> r = m_history->store.find(id);
    // A record no longer in the store gets no report.
    if (!r) return;
    const QString folder =
        QFileInfo(m_history->store.path()).absolutePath() + QStringLiteral("/reports");
    QDir().mkpath(folder);
    // Reports go into a reports folder beside the history store and are named by record id, so id
    // 42 gives zor-report-42.pdf.
    const QString path = folder + QStringLiteral("/zor-report-%1.pdf").arg(id);
    zor::report::writeReportPdf(*r, path);
    appendMem(say(kReportSaved).arg(path));
    // The report is then opened through the desktop.
    zor::desktop().openUrl(QUrl::fromLocalFile(path).toString());
}

void MainWindow::offerGiveBack()
{
    if (!m_history || !m_history->taskForm) return;
    zor::tasks::TaskSequence &sequence = m_history->taskForm->sequence();
    const std::optional<zor::meter::Words> words = sequence.wordsToGiveBack();
    // Returns unless the sequence holds words to give back.
    if (!words) return;
    // When nothing was recorded as written, empty words are shown.
    const QString written =
        zor::meter::wordsText(sequence.meterWords().written.value_or(zor::meter::Words{}));
    const auto answer = zor::desktop().askYesNoCancel(
        say(kGiveBackQuestion).arg(written, zor::meter::wordsText(*words)));
    // No or Cancel: the words are forgotten and the memo says the device keeps the last words.
    if (answer != zor::Desktop::Answer::Yes) {
        sequence.forgetWordsToGiveBack();
        appendMem(say(kKeeps).arg(written));
        return;
    }
    // Yes: a Restore task with these words starts as soon as the dialog shows, and the words are
    // reset afterwards.
    m_history->restore = words;
    m_history->taskForm->startOnShow();
    runModal(*m_history->taskForm);
    m_history->restore.reset();
    // Words still held after the run mean the give-back failed; they are dropped and the user is
    // told.
    if (sequence.wordsToGiveBack()) {
        sequence.forgetWordsToGiveBack();
        appendMem(say(kNotGivenBack));
    }
}

void MainWindow::MenueVerlaufClick()
{
    if (!m_history) return;
    HistoryParts &h = *m_history;
    // The window is built and its signals connected only once; each handler runs under
    // zor::guarded.
    if (!h.window) {
        h.window = std::make_unique<HistoryWindow>(h.store, this);
        connect(h.window.get(), &HistoryWindow::takeWords, this,
                [this](const hi::TaskRecord &r, bool asLeft) {
                    zor::guarded([&] { takeRecordedWords(r, asLeft); });
                });
        connect(h.window.get(), &HistoryWindow::restoreRequested, this,
                [this](const hi::TaskRecord &r) { zor::guarded([&] { restoreRecord(r); }); });
        connect(h.window.get(), &HistoryWindow::reportRequested, this,
                [this](const hi::TaskRecord &r) { zor::guarded([&] { saveReport(r); }); });
        connect(h.window.get(), &HistoryWindow::jobRequested, this,
                [this](const hi::TaskRecord &r) { zor::guarded([&] { editJob(r); }); });
        h.window->setSync(h.sync.get());
        h.window->runDialog = [this](QDialog &dialog) { runModal(dialog); };
    }
    h.window->refresh();
    // Only a window not yet shown is placed beside this one, so a moved window keeps its place.
    if (!h.window->isVisible()) zor::gui::placeBeside(*h.window, *this);
    h.window->show();
    h.window->raise();
    h.window->activateWindow();
}

void MainWindow::takeRecordedWords(const hi::TaskRecord &r, bool asLeft)
{
    // asLeft picks the words after the task, otherwise those as found; absent words change
    // nothing.
    const std::optional<zor::meter::Words> &words = asLeft ? r.asLeft : r.asFound;
    if (!words) return;
    onRecord([&](Record &rec, Effects &fx) {
        // A negative rangeIndex leaves the record's range as it is.
        if (r.rangeIndex >= 0) {
            rec.rangeIndex = r.rangeIndex;
            zor::config::ApplyInputRange(rec);
        }
        // The words are decoded through a block whose ReadWords are set as if they had been read
        // from the meter.
        zor::meter::DeviceBlock block;
        block.ReadWords = *words;
        zor::meter::DecodeConfiguration(block, rec, fx);
    });
    showPortName();
    appendMem(say(kTaken).arg(say(asLeft ? kLeft : kFound)).arg(r.id).arg(hi::timeText(r)));
}

void MainWindow::restoreRecord(const hi::TaskRecord &r)
{
    // Only as-found words can be restored; without them or without the task dialog nothing
    // happens.
    if (!r.asFound || !m_history->taskForm) return;
    m_history->restore = r.asFound;
    runModal(*m_history->taskForm);
    m_history->restore.reset();
}

void MainWindow::saveReport(const hi::TaskRecord &r)
{
    // The dialog suggests zor-report-<id>, the same name openCheckReport uses.
    const auto path = zor::desktop().saveFileName({kPdfFilter}, QStringLiteral("pdf"),
                                                  QStringLiteral("zor-report-%1").arg(r.id));
    if (!path) return;
    zor::report::writeReportPdf(r, *path);
    appendMem(say(kReportSaved).arg(*path));
}
