/*
 * Implements the history window: the constructor builds the form, connects the controls and calls
 * applyLanguage, which sets every caption and fills the three views. refresh reads the store into
 * m_records, capped at kShownRecords, and into m_allFleet, counts what the server still lacks,
 * then rebuilds the records, the fleet and the server status, in that order. Each rebuild blocks
 * the list's signals, restores the earlier choice, applies the search and finally shows the chosen
 * record or instrument. The record buttons emit the chosen record for the main window to act on.
 * The check interval, the server dialog and the Sync button may start the sync worker, whose
 * finished signal rereads the store.
 */
#include "gui/HistoryWindow.h"

#include "gui/AccessibleNames.h"
#include "gui/PlainText.h"
#include "gui/ServerDialog.h"
#include "gui/WindowKeys.h"
#include "history/Check.h"
#include "history/HistoryStore.h"
#include "history/ServerAddress.h"
#include "history/SyncWorker.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "texts/Phrase.h"
#include "ui_HistoryWindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using zor::Phrase;
using zor::say;
namespace hi = zor::history;

namespace {

// The cap applies only to the record table: fleetOf still receives every record read, so due dates
// also count older tasks.
constexpr int kShownRecords = 1000; // newest first; older ones stay in the store
// Background of the cells item() marks; the fleet paints kOverdue over it for overdue rows.
const QColor kDiffers(255, 224, 138);
const QColor kOverdue(255, 190, 180);

// The record list's columns.
enum RecordColumn { kId, kTimeColumn, kTaskColumn, kTagColumn, kSerialColumn, kNumberColumn,
                    // Used both as setItem columns and by applySearch, so the header labels in
                    // applyLanguage must follow this order.
                    kResultColumn };
// The fleet's columns: what needs a check first.
enum FleetColumn { kFleetState, kFleetTag, kFleetSerial };

// Each Phrase holds the German text first and the English one second; an ampersand marks a label's
// or button's mnemonic letter.
constexpr Phrase kTitle{"Verlauf", "history"};
constexpr Phrase kTime{"Zeit", "time"};
constexpr Phrase kTask{"Aufgabe", "task"};
constexpr Phrase kTag{"Messstelle", "tag"};
constexpr Phrase kSerial{"Seriennr.", "serial no."};
constexpr Phrase kNumber{"Bericht Nr.", "report no."};
constexpr Phrase kResult{"Ergebnis", "result"};
constexpr Phrase kSearch{"Su&chen:", "&Search:"};
constexpr Phrase kSearchHint{"Messstelle oder Seriennummer", "tag or serial number"};
constexpr Phrase kRecordsPage{"&Einträge", "r&ecords"};
constexpr Phrase kFleetPage{"&Geräte und Fälligkeit", "instruments and &due dates"};
constexpr Phrase kComparisonPage{"&Konfiguration", "c&onfiguration"};
constexpr Phrase kWordsPage{"W&örter", "&words"};
// %1 is filled with hi::kDueSoonDays in applyLanguage.
constexpr Phrase kDueOnly{"&Nur überfällige, nie geprüfte und in %1 Tagen fällige",
                          "&only overdue, never checked and due within %1 days"};
constexpr Phrase kLastTask{"letzte Aufgabe", "last task"};
constexpr Phrase kVerdictColumn{"Prüfergebnis", "verdict"};
constexpr Phrase kAsLeft{"hinterlassen", "as left"};
constexpr Phrase kInterval{"Intervall", "interval"};
constexpr Phrase kDue{"fällig", "due"};
constexpr Phrase kState{"Stand", "state"};
constexpr Phrase kMonths{"%1 Monate", "%1 months"};
constexpr Phrase kMonthsByDefault{"%1 Monate (Vorgabe)", "%1 months (default)"};
constexpr Phrase kNoInterval{"keines", "none"};
constexpr Phrase kMonthsSuffix{" Monate", " months"};
constexpr Phrase kIntervalOf{"&Prüfintervall der Messstelle %1:", "check &interval of tag %1:"};
constexpr Phrase kIntervalNone{"&Prüfintervall:", "check &interval:"};
constexpr Phrase kSetInterval{"Se&tzen", "se&t"};
constexpr Phrase kServer{"Se&rver…", "ser&ver…"};
constexpr Phrase kSync{"&Abgleichen", "s&ync"};
constexpr Phrase kNoServer{"Kein Server: der Verlauf bleibt auf diesem Rechner (Server…).",
                           "no server: the history stays on this computer (server…)."};
constexpr Phrase kServerLine{"Server %1: ", "server %1: "};
constexpr Phrase kAllThere{"alles ist dort.", "everything is there."};
constexpr Phrase kNotThere{"%1 Einträge noch nicht dort (* in der Liste).",
                           "%1 entries not yet there (* in the list)."};
constexpr Phrase kSyncing{"Abgleich läuft …", "syncing …"};
// %1 report number, %2 revision, %3 time, %4 user, %5 computer
constexpr Phrase kOrigin{"Bericht Nr. %1, Revision %2 · %3 · aufgezeichnet von %4 auf %5",
                         "report no. %1, revision %2 · %3 · recorded by %4 on %5"};
// %1 revision, %2 time text, %3 user, %4 computer, filled in showCurrent.
constexpr Phrase kTextVersion{"Messstelle und Auftrag: Textfassung %1 vom %2 von %3 auf %4; der "
                              "Eintrag selbst ist unverändert",
                              "instrument and job: text version %1 of %2 by %3 on %4; the record "
                              "itself is unchanged"};
constexpr Phrase kNotOnServer{"Noch nicht auf dem Server.", "not yet on the server."};
constexpr Phrase kField{"Wert", "value"};
constexpr Phrase kWord{"Wort", "word"};
constexpr Phrase kFound{"vorgefunden", "as found"};
constexpr Phrase kLeft{"hinterlassen", "as left"};
constexpr Phrase kTakeFound{"&Vorgefunden übernehmen", "take as &found"};
constexpr Phrase kTakeLeft{"&Hinterlassen übernehmen", "take as &left"};
constexpr Phrase kRestore{"&Wiederherstellen…", "&restore…"};
constexpr Phrase kReport{"&Bericht…", "re&port…"};
constexpr Phrase kJob{"&Messstelle und Auftrag…", "&instrument and job…"};
constexpr Phrase kClose{"&Schließen", "&close"};
constexpr Phrase kEmpty{"Noch keine Aufgabe aufgezeichnet.", "no task recorded yet."};
constexpr Phrase kNotAcknowledged{"Hinterlassen: vom Gerät nicht vollständig bestätigt.",
                                  "as left: not fully acknowledged by the device."};
constexpr Phrase kReadings{"Kalibrierung: Anzeige ohne Signal %1, mit Signal %2.",
                           "calibration: reading without signal %1, with signal %2."};
constexpr Phrase kFile{"Parameterdatei: %1", "configuration file: %1"};
// %1 to %6: tag, serial number, customer, location, technician, company; showCurrent puts a dash
// in place of each empty one.
constexpr Phrase kJobLine{"Messstelle %1 · Seriennummer %2 · %3, %4 · %5, %6",
                          "tag %1 · serial number %2 · %3, %4 · %5, %6"};
constexpr Phrase kVerdict{"Prüfergebnis: %1", "verdict: %1"};

// A marked cell gets the kDiffers background and a bold font; the table takes ownership of each
// item once it is set.
QTableWidgetItem *item(const QString &text, bool marked = false)
{
    auto *i = new QTableWidgetItem(text);
    if (marked) {
        i->setBackground(kDiffers);
        QFont f = i->font();
        f.setBold(true);
        i->setFont(f);
    }
    return i;
}

// A screen reader sees neither the colour nor the bold: it reads a sign before each cell.
void signDifference(QTableWidget *table, int row)
{
    // Only cells already set are signed, so this runs after the row is filled; the sign is fixed
    // text and does not follow a later change of the cell's text.
    for (int column = 0; column < table->columnCount(); ++column)
        if (QTableWidgetItem *cell = table->item(row, column))
            cell->setData(Qt::AccessibleTextRole, QStringLiteral("≠ ") + cell->text());
}

} // namespace

// setupUi must come first, since everything below reaches the controls through m_ui; m_records is
// still empty here, so the record list starts empty until refresh.
HistoryWindow::HistoryWindow(hi::HistoryStore &store, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::HistoryWindow>()), m_store(store)
{
    m_ui->setupUi(this);
    // The default runs each dialog modally with exec; a caller can replace it.
    runDialog = [](QDialog &dialog) { dialog.exec(); };
    // Every column of the four tables fits its contents; the loop below then overrides two columns
    // of two of them.
    for (QTableWidget *t : {m_ui->RecordList, m_ui->Comparison, m_ui->Words, m_ui->FleetList})
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // As found and as left share the room the labels leave.
    for (QTableWidget *t : {m_ui->Comparison, m_ui->Words})
        for (int column : {1, 2})
            t->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    // 0 is the minimum, so the spin box shows it as the special value text kNoInterval rather than
    // as a number.
    m_ui->IntervalMonths->setRange(0, 1200);
    connectControls();
    zor::gui::useDialogKeys(*this);
    // Last, because it also fills the tables and the status, which need the resize modes and
    // connections above.
    applyLanguage();
}

HistoryWindow::~HistoryWindow() = default;

// Selection changes drive showCurrent and showInterval; each record button does nothing while no
// record is chosen.
void HistoryWindow::connectControls()
{
    connect(m_ui->RecordList, &QTableWidget::itemSelectionChanged, this, &HistoryWindow::showCurrent);
    connect(m_ui->FleetList, &QTableWidget::itemSelectionChanged, this, &HistoryWindow::showInterval);
    connect(m_ui->SearchField, &QLineEdit::textChanged, this, &HistoryWindow::applySearch);
    // Toggling refilters m_allFleet without rereading the store.
    connect(m_ui->DueOnly, &QCheckBox::toggled, this, &HistoryWindow::showFleet);
    // false asks for the as-found words and true for the as-left ones, matching takeWords' asLeft.
    connect(m_ui->TakeFoundButton, &QPushButton::clicked, this, [this] {
        if (const auto *r = current()) emit takeWords(*r, false);
    });
    connect(m_ui->TakeLeftButton, &QPushButton::clicked, this, [this] {
        if (const auto *r = current()) emit takeWords(*r, true);
    });
    connect(m_ui->RestoreButton, &QPushButton::clicked, this, [this] {
        if (const auto *r = current()) emit restoreRequested(*r);
    });
    connect(m_ui->ReportButton, &QPushButton::clicked, this, [this] {
        if (const auto *r = current()) emit reportRequested(*r);
    });
    connect(m_ui->JobButton, &QPushButton::clicked, this, [this] {
        if (const auto *r = current()) emit jobRequested(*r);
    });
    connect(m_ui->IntervalButton, &QPushButton::clicked, this,
            [this] { zor::guarded([this] { setInterval(); }); });
    connect(m_ui->ServerButton, &QPushButton::clicked, this,
            [this] { zor::guarded([this] { chooseServer(); }); });
    // With no worker set the button does nothing; showServer also keeps it disabled then.
    connect(m_ui->SyncButton, &QPushButton::clicked, this, [this] {
        if (m_sync) m_sync->start();
    });
    connect(m_ui->CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

// Drops every connection from the old worker to this window, so a replaced worker no longer
// updates it; a null worker is allowed and leaves the Sync button disabled.
void HistoryWindow::setSync(hi::SyncWorker *sync)
{
    if (m_sync) disconnect(m_sync, nullptr, this, nullptr);
    m_sync = sync;
    if (m_sync) {
        connect(m_sync, &hi::SyncWorker::started, this, &HistoryWindow::showServer);
        // What came from the server shows at once.
        connect(m_sync, &hi::SyncWorker::finished, this, [this] {
            // A hidden window is not reread here; showServer still runs to update the status and
            // the Sync button.
            if (isVisible()) refresh();
            showServer();
        });
    }
    showServer();
}

// Cell texts such as task titles, due states and verdicts are phrased as well, so the three views
// are rebuilt, without rereading the store.
void HistoryWindow::applyLanguage()
{
    setWindowTitle(say(kTitle));
    m_ui->SearchLabel->setText(say(kSearch));
    m_ui->SearchField->setPlaceholderText(say(kSearchHint));
    m_ui->Pages->setTabText(0, say(kRecordsPage));
    m_ui->Pages->setTabText(1, say(kFleetPage));
    m_ui->RecordPages->setTabText(0, say(kComparisonPage));
    m_ui->RecordPages->setTabText(1, say(kWordsPage));
    m_ui->TakeFoundButton->setText(say(kTakeFound));
    m_ui->TakeLeftButton->setText(say(kTakeLeft));
    m_ui->RestoreButton->setText(say(kRestore));
    m_ui->ReportButton->setText(say(kReport));
    m_ui->JobButton->setText(say(kJob));
    m_ui->DueOnly->setText(say(kDueOnly).arg(hi::kDueSoonDays));
    m_ui->IntervalMonths->setSuffix(say(kMonthsSuffix));
    m_ui->IntervalMonths->setSpecialValueText(say(kNoInterval));
    m_ui->IntervalButton->setText(say(kSetInterval));
    m_ui->ServerButton->setText(say(kServer));
    m_ui->SyncButton->setText(say(kSync));
    m_ui->CloseButton->setText(say(kClose));
    // Labels in RecordColumn order, "#" heading the kId column.
    m_ui->RecordList->setHorizontalHeaderLabels({QStringLiteral("#"), say(kTime), say(kTask),
                                                 say(kTag), say(kSerial), say(kNumber),
                                                 say(kResult)});
    // Must follow the order of the cells built in showFleet: state, tag, serial, due, as left,
    // interval, last task, verdict.
    m_ui->FleetList->setHorizontalHeaderLabels({say(kState), say(kTag), say(kSerial), say(kDue),
                                                say(kAsLeft), say(kInterval), say(kLastTask),
                                                say(kVerdictColumn)});
    m_ui->Comparison->setHorizontalHeaderLabels({say(kField), say(kFound), say(kLeft)});
    m_ui->Words->setHorizontalHeaderLabels({say(kWord), say(kFound), say(kLeft)});
    zor::gui::nameControls(*this, zor::Language);
    showRecords();
    showFleet();
    showServer();
}

void HistoryWindow::refresh()
{
    QList<hi::TaskRecord> all;
    QList<hi::CheckInterval> intervals;
    try {
        // If either read throws, intervals stays empty, so fleetOf then receives no intervals.
        all = m_store.list();
        intervals = m_store.checkIntervals();
        // A successful read removes an earlier error, which showCurrent shows only while no record
        // is chosen.
        m_loadError.clear();
    } catch (const zor::Error &e) {
        m_loadError = e.message();
        // What waits beside a history that cannot be read is still shown.
        try {
            // A second failure leaves the list empty, and the error message stays in m_loadError.
            all = m_store.pendingRecords();
        } catch (const zor::Error &) {
            all.clear();
        }
    }
    // With fewer records all are kept; with 2500, rows 0 to 999 are shown.
    m_records = all.mid(0, kShownRecords);
    // today is the replaceable member function, so the due states follow whatever it returns.
    m_allFleet = hi::fleetOf(all, intervals, today());
    // Stays -1 when no server is set, when the count has no value or when reading the setting
    // throws; -1 hides the asterisks and the not-on-server line.
    m_notOnServer = -1;
    try {
        if (hi::configuredServer()) m_notOnServer = hi::countNotOnServer(m_store).value_or(-1);
    } catch (const zor::Error &) {
        // The setting that is no address is said below the lists.
    }
    // Records first, so the asterisks use the count just taken; showServer then reports it.
    showRecords();
    showFleet();
    showServer();
}

void HistoryWindow::showRecords()
{
    // Kept before the rows are rebuilt, so the same record can be chosen again; 0 when none is
    // chosen.
    const qint64 chosen = current() ? current()->id : 0;
    QTableWidget *list = m_ui->RecordList;
    // Without the blocker each setItem and selectRow below would emit itemSelectionChanged on
    // half-built rows; showCurrent is called once at the end instead.
    const QSignalBlocker quiet(list);
    list->setRowCount(int(m_records.size()));
    for (int row = 0; row < m_records.size(); ++row) {
        const hi::TaskRecord &r = m_records[row];
        const bool pending = r.pending;
        // A pending record shows a dash for its id and for its report number.
        list->setItem(row, kId, item(pending ? QStringLiteral("—") : QString::number(r.id)));
        // The minute in the list; the seconds and the offset from UTC in its tooltip.
        QTableWidgetItem *time = item(r.localTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        time->setToolTip(hi::timeText(r));
        list->setItem(row, kTimeColumn, time);
        list->setItem(row, kTaskColumn, item(hi::taskTitle(r.task)));
        list->setItem(row, kTagColumn, item(r.job.tag));
        list->setItem(row, kSerialColumn, item(r.job.serialNumber));
        // Mirrors the condition for the not-on-server line in showCurrent, so the asterisk and
        // that line agree.
        const bool away = m_notOnServer >= 0 && !r.onServer && !pending;
        list->setItem(row, kNumberColumn,
                      item(pending ? QStringLiteral("—")
                                   : r.reportNumber() + (away ? QStringLiteral(" *") : QString())));
        // A record not done has its result marked.
        QTableWidgetItem *result = item(hi::resultText(r), !r.done);
        result->setToolTip(plainToolTip(hi::resultText(r)));
        list->setItem(row, kResultColumn, result);
    }
    // The last row with the kept id wins; if it is gone, row 0, the newest, is chosen. Example: id
    // 42 now at row 3 selects row 3.
    int row = 0;
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records[i].id == chosen) row = i;
    // An empty list selects nothing, so current() returns null.
    if (!m_records.isEmpty()) list->selectRow(row);
    // Still under the blocker, so applySearch may move the choice off a hidden row before
    // showCurrent shows the final one.
    applySearch();
    showCurrent();
}

const hi::TaskRecord *HistoryWindow::current() const
{
    // Rows are in m_records order and hidden rows still count, so the row is the index; the
    // pointer holds until refresh reassigns m_records.
    const int row = m_ui->RecordList->currentRow();
    return row >= 0 && row < m_records.size() ? &m_records[row] : nullptr;
}

void HistoryWindow::choose(qint64 id)
{
    // Not blocked, so a new selection triggers showCurrent; an id not present changes nothing.
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records[i].id == id) m_ui->RecordList->selectRow(i);
}

void HistoryWindow::fillSideBySide(QTableWidget *table, const QList<hi::SideBySide> &rows)
{
    // Setting the row count first clears the table for an empty list; a differing row is marked in
    // all three cells.
    table->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const hi::SideBySide &r = rows[i];
        table->setItem(i, 0, item(r.label, r.differs));
        table->setItem(i, 1, item(r.found, r.differs));
        table->setItem(i, 2, item(r.left, r.differs));
        if (r.differs) signDifference(table, i);
    }
}

// Take-as-found and restore need as-found words, take-as-left needs as-left words.
void HistoryWindow::showCurrent()
{
    const hi::TaskRecord *r = current();
    m_ui->TakeFoundButton->setEnabled(r && r->asFound);
    m_ui->TakeLeftButton->setEnabled(r && r->asLeft);
    m_ui->RestoreButton->setEnabled(r && r->asFound);
    m_ui->ReportButton->setEnabled(r != nullptr);
    m_ui->JobButton->setEnabled(r != nullptr);
    if (!r) {
        // Without a record the load error, if any, replaces the empty-history text, and both
        // comparison tables are emptied.
        setPlainText(m_ui->Details, m_loadError.isEmpty() ? say(kEmpty) : m_loadError);
        fillSideBySide(m_ui->Comparison, {});
        fillSideBySide(m_ui->Words, {});
        return;
    }
    QStringList details{QStringLiteral("%1 · %2 · %3").arg(r->program, r->portName, r->device),
                        hi::resultText(*r)};
    // A pending record has no report number, revision or origin yet, so only its time is shown.
    details << (r->pending ? hi::timeText(*r)
                           : say(kOrigin)
                                 .arg(r->reportNumber())
                                 .arg(r->revision())
                                 .arg(hi::timeText(*r), r->originUser, r->originHost));
    // Words left on the device but not fully acknowledged.
    if (r->asLeft && !r->asLeftAcknowledged) details << say(kNotAcknowledged);
    // Shown when either reading exists, with a dash for a missing one.
    if (r->offsetReading || r->gainReading)
        details << say(kReadings)
                       .arg(r->offsetReading ? QString::number(*r->offsetReading) : QStringLiteral("—"))
                       .arg(r->gainReading ? QString::number(*r->gainReading) : QStringLiteral("—"));
    if (!r->digPath.isEmpty()) details << say(kFile).arg(r->digPath);
    if (!r->note.isEmpty()) details << r->note;
    const hi::Check check = hi::checkOf(*r);
    // A reason is appended in parentheses only when one is given, for example "verdict: … (x)";
    // each difference then follows on its own line.
    details << say(kVerdict).arg(hi::verdictText(check.verdict)) +
                   (check.why.isEmpty() ? QString() : QStringLiteral(" (") + check.why + u')');
    details << check.differences;
    if (!r->job.isEmpty()) {
        const auto shown = [](const QString &text) { return text.isEmpty() ? QStringLiteral("—") : text; };
        const hi::JobInfo &j = r->job;
        details << say(kJobLine).arg(shown(j.tag), shown(j.serialNumber), shown(j.customer),
                                     shown(j.location), shown(j.technician), shown(j.company));
    }
    if (r->text)
        details << say(kTextVersion)
                       .arg(r->text->revision)
                       .arg(hi::timeText(r->text->timeUtc, r->text->utcOffsetS), r->text->user,
                            r->text->host);
    if (m_notOnServer >= 0 && !r->onServer && !r->pending) details << say(kNotOnServer);
    setPlainText(m_ui->Details, details.join(u'\n')); // device paths and files as they are
    // The record's range index is passed so the configuration rows match the range it was read
    // with.
    fillSideBySide(m_ui->Comparison, hi::configurationRows(r->asFound, r->asLeft, r->rangeIndex));
    fillSideBySide(m_ui->Words, hi::wordRows(r->asFound, r->asLeft));
}

void HistoryWindow::showFleet()
{
    const hi::FleetEntry *chosen = currentInstrument();
    // The newline keeps keys apart that plain joining would merge: tag "A1" with serial "23" and
    // tag "A" with serial "123" give different keys.
    const QString chosenKey = chosen ? chosen->tag + u'\n' + chosen->serialNumber : QString();
    m_fleet = m_ui->DueOnly->isChecked() ? hi::dueOnly(m_allFleet) : m_allFleet;
    QTableWidget *list = m_ui->FleetList;
    const QSignalBlocker quiet(list);
    list->setRowCount(int(m_fleet.size()));
    // Without the kept instrument the first row is chosen; -1 chooses nothing in an empty fleet.
    int selected = m_fleet.isEmpty() ? -1 : 0;
    for (int row = 0; row < m_fleet.size(); ++row) {
        const hi::FleetEntry &e = m_fleet[row];
        const auto date = [](const std::optional<QDate> &d) {
            return d ? d->toString(Qt::ISODate) : QStringLiteral("—");
        };
        // 0 shows kNoInterval; an interval set for the tag shows as months, any other with
        // "(default)", e.g. "12 months (default)".
        const QString interval = e.intervalMonths == 0 ? say(kNoInterval)
                                 : e.intervalSet       ? say(kMonths).arg(e.intervalMonths)
                                                       : say(kMonthsByDefault).arg(e.intervalMonths);
        const QStringList cells{
            hi::dueStateText(e.state),
            e.tag,
            e.serialNumber,
            date(e.nextDue),
            date(e.asLeftDate()),
            interval,
            e.last.localTime().date().toString(Qt::ISODate) + u' ' + hi::taskTitle(e.last.task),
            hi::verdictText(e.verdict)};
        const bool overdue = e.state == hi::DueState::Overdue;
        // Due soon and never checked rows are marked on kDiffers; overdue rows are marked too,
        // then painted kOverdue; other rows stay plain.
        const bool soon = e.state == hi::DueState::DueSoon || e.state == hi::DueState::Unchecked;
        for (int column = 0; column < cells.size(); ++column) {
            QTableWidgetItem *cell = item(cells[column], overdue || soon);
            if (overdue) cell->setBackground(kOverdue);
            list->setItem(row, column, cell);
        }
        if (e.tag + u'\n' + e.serialNumber == chosenKey) selected = row;
    }
    // Selected under the blocker, so showInterval is called explicitly below.
    if (selected >= 0) list->selectRow(selected);
    applySearch();
    showInterval();
}

const hi::FleetEntry *HistoryWindow::currentInstrument() const
{
    const int row = m_ui->FleetList->currentRow();
    return row >= 0 && row < m_fleet.size() ? &m_fleet[row] : nullptr;
}

void HistoryWindow::showInterval()
{
    const hi::FleetEntry *e = currentInstrument();
    // Intervals are kept per tag, so an instrument without a tag cannot get one.
    const bool settable = e && !e->tag.isEmpty();
    m_ui->IntervalLabel->setText(settable ? say(kIntervalOf).arg(e->tag) : say(kIntervalNone));
    m_ui->IntervalMonths->setEnabled(settable);
    m_ui->IntervalButton->setEnabled(settable);
    // When not settable the disabled spin box keeps its last value.
    if (settable) m_ui->IntervalMonths->setValue(e->intervalMonths);
}

void HistoryWindow::setInterval()
{
    const hi::FleetEntry *e = currentInstrument();
    if (!e || e->tag.isEmpty()) return;
    // 0 stores no interval; an Error from the store propagates to the guarded caller before
    // refresh.
    m_store.setCheckInterval(e->tag, m_ui->IntervalMonths->value());
    refresh();
    // It is the plant's: it goes to the server with the records.
    if (m_sync) m_sync->start();
}

void HistoryWindow::applySearch()
{
    // Case-insensitive substring of the tag or serial column; e.g. "ft" finds tag "FT-101". An
    // empty text shows every row of both lists.
    const QString wanted = m_ui->SearchField->text().trimmed();
    const auto hide = [&wanted](QTableWidget *table, int tagColumn, int serialColumn) {
        for (int row = 0; row < table->rowCount(); ++row) {
            const auto holds = [&](int column) {
                const QTableWidgetItem *cell = table->item(row, column);
                return cell && cell->text().contains(wanted, Qt::CaseInsensitive);
            };
            table->setRowHidden(row, !wanted.isEmpty() && !holds(tagColumn) && !holds(serialColumn));
        }
    };
    hide(m_ui->RecordList, kTagColumn, kSerialColumn);
    hide(m_ui->FleetList, kFleetTag, kFleetSerial);
    // The record shown is one that is found.
    QTableWidget *list = m_ui->RecordList;
    // With no visible row the choice stays on the hidden one; the fleet's choice is never moved.
    if (list->currentRow() >= 0 && list->isRowHidden(list->currentRow()))
        for (int row = 0; row < list->rowCount(); ++row)
            if (!list->isRowHidden(row)) {
                list->selectRow(row);
                break;
            }
}

// The address line is followed by the sync state or the count; a count of -1 adds nothing, and a
// failed last sync adds its text on a new line while none runs.
void HistoryWindow::showServer()
{
    QString text;
    bool server = false;
    try {
        if (const auto address = hi::configuredServer()) {
            server = true;
            text = say(kServerLine).arg(address->uri);
            if (m_sync && m_sync->running())
                text += say(kSyncing);
            else if (m_notOnServer == 0)
                text += say(kAllThere);
            else if (m_notOnServer > 0)
                text += say(kNotThere).arg(m_notOnServer);
            if (m_sync && !m_sync->running() && m_sync->last() && m_sync->last()->failure)
                text += u'\n' + m_sync->last()->text(zor::Language);
        } else {
            text = say(kNoServer);
        }
    } catch (const zor::Error &e) {
        // configuredServer throws for a setting that is no address; its message replaces the whole
        // status.
        text = e.message(zor::Language);
    }
    setPlainText(m_ui->ServerStatus, text);
    // Enabled only with a server, a worker and no sync running, so a second start waits for the
    // first to end.
    m_ui->SyncButton->setEnabled(server && m_sync && !m_sync->running());
}

// Given the worker, the dialog can use it; the address is stored only on acceptance, and an empty
// one starts no sync.
void HistoryWindow::chooseServer()
{
    ServerDialog dialog(m_sync, this);
    dialog.setUri(hi::configuredServerUri());
    bool accepted = false;
    // runDialog returns nothing, so acceptance is caught through the signal; the connection ends
    // when the local dialog is destroyed.
    connect(&dialog, &QDialog::accepted, this, [&accepted] { accepted = true; });
    runDialog(dialog);
    // Brings this window back in front once the dialog has closed.
    raise();
    activateWindow();
    if (!accepted) return;
    hi::setConfiguredServer(dialog.uri());
    refresh();
    if (m_sync && !dialog.uri().isEmpty()) m_sync->start();
}
