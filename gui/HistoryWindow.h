#pragma once

#include "history/Fleet.h"
#include "history/TaskRecord.h"
#include "history/WordView.h"

#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;
class QTableWidget;

namespace Ui {
class HistoryWindow;
}
namespace zor::history {
class HistoryStore;
class SyncWorker;
} // namespace zor::history

// The meter history (its form: HistoryWindow.ui), searched by tag or serial number. Its records
// newest first, with tag and serial number; for the chosen one its report number, texts and
// origin, as found beside as left with the differences marked, and the raw words. Its
// instruments with their last task, verdict, as-left date, interval and due date, overdue
// first, and the check interval of the chosen one's tag. Below them the plant's server: what is
// not yet there, "Server…" and the sync, which runs on the worker's thread. The record actions
// are carried out by the main window. Stays open beside it and follows its language.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryWindow(zor::history::HistoryStore &store, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    // The exchange with the plant's server: shown and started here. Without one the window
    // names the server but cannot check or sync.
    void setSync(zor::history::SyncWorker *sync);
    // How the window runs its dialogs, modal.
    std::function<void(QDialog &)> runDialog;
    // Today, for the due dates.
    std::function<QDate()> today = &QDate::currentDate;

    // Reads the records again; the chosen one stays chosen when it is still there.
    void refresh();
    // Captions and the shown texts in the current language.
    void applyLanguage();
    // The record shown, if any.
    const zor::history::TaskRecord *current() const;
    void choose(qint64 id);
    // The instrument chosen in the fleet, if any.
    const zor::history::FleetEntry *currentInstrument() const;
    // "Server…": the address of the plant's server, kept when the dialog is accepted.
    void chooseServer();
    // Keeps the check interval of the chosen instrument's tag.
    void setInterval();

signals:
    // Take these words into the main window, as a read does (with the record's range).
    void takeWords(const zor::history::TaskRecord &record, bool asLeft);
    void restoreRequested(const zor::history::TaskRecord &record);
    void reportRequested(const zor::history::TaskRecord &record);
    // Type the instrument and job of the record.
    void jobRequested(const zor::history::TaskRecord &record);

private:
    void connectControls();
    void showRecords();
    void showCurrent();
    void showFleet();
    void showInterval();
    void showServer();
    // Rows whose tag or serial number does not hold the search text are hidden.
    void applySearch();
    void fillSideBySide(QTableWidget *table, const QList<zor::history::SideBySide> &rows);

    std::unique_ptr<Ui::HistoryWindow> m_ui;
    zor::history::HistoryStore &m_store;
    zor::history::SyncWorker *m_sync = nullptr;
    QList<zor::history::TaskRecord> m_records;
    QList<zor::history::FleetEntry> m_fleet; // as shown: all, or the due ones
    QList<zor::history::FleetEntry> m_allFleet;
    QString m_loadError;
    int m_notOnServer = -1; // -1: no server, or not known
};
