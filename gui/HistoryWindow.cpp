#include "gui/HistoryWindow.h"

#include "gui/AccessibleNames.h"
#include "gui/PlainText.h"
#include "gui/WindowKeys.h"
#include "history/Check.h"
#include "history/HistoryStore.h"
#include "platform/Error.h"
#include "texts/Phrase.h"
#include "ui_HistoryWindow.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

using zor::Phrase;
using zor::say;
namespace hi = zor::history;

namespace {

constexpr int kShownRecords = 1000; // newest first; older ones stay in the store
const QColor kDiffers(255, 224, 138);

constexpr Phrase kTitle{"Verlauf", "history"};
constexpr Phrase kTime{"Zeit", "time"};
constexpr Phrase kTask{"Aufgabe", "task"};
constexpr Phrase kPort{"Port", "port"};
constexpr Phrase kResult{"Ergebnis", "result"};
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
constexpr Phrase kJobLine{"Messstelle %1 · Seriennummer %2 · %3, %4 · %5, %6",
                          "tag %1 · serial number %2 · %3, %4 · %5, %6"};
constexpr Phrase kVerdict{"Prüfergebnis: %1", "verdict: %1"};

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
    for (int column = 0; column < table->columnCount(); ++column)
        if (QTableWidgetItem *cell = table->item(row, column))
            cell->setData(Qt::AccessibleTextRole, QStringLiteral("≠ ") + cell->text());
}

} // namespace

HistoryWindow::HistoryWindow(hi::HistoryStore &store, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::HistoryWindow>()), m_store(store)
{
    m_ui->setupUi(this);
    for (QTableWidget *t : {m_ui->RecordList, m_ui->Comparison, m_ui->Words})
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // As found and as left share the room the labels leave.
    for (int column : {1, 2})
        m_ui->Comparison->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    connectControls();
    zor::gui::useDialogKeys(*this);
    applyLanguage();
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::connectControls()
{
    connect(m_ui->RecordList, &QTableWidget::itemSelectionChanged, this, &HistoryWindow::showCurrent);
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
    connect(m_ui->CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

void HistoryWindow::applyLanguage()
{
    setWindowTitle(say(kTitle));
    m_ui->TakeFoundButton->setText(say(kTakeFound));
    m_ui->TakeLeftButton->setText(say(kTakeLeft));
    m_ui->RestoreButton->setText(say(kRestore));
    m_ui->ReportButton->setText(say(kReport));
    m_ui->JobButton->setText(say(kJob));
    m_ui->CloseButton->setText(say(kClose));
    m_ui->RecordList->setHorizontalHeaderLabels(
        {QStringLiteral("#"), say(kTime), say(kTask), say(kPort), say(kResult)});
    m_ui->Comparison->setHorizontalHeaderLabels({say(kField), say(kFound), say(kLeft)});
    m_ui->Words->setHorizontalHeaderLabels({say(kWord), say(kFound), say(kLeft)});
    zor::gui::nameControls(*this, zor::Language);
    showRecords();
}

void HistoryWindow::refresh()
{
    try {
        m_records = m_store.list(kShownRecords);
        m_loadError.clear();
    } catch (const zor::Error &e) {
        m_loadError = e.message();
        // What waits beside a history that cannot be read is still shown.
        try {
            m_records = m_store.pendingRecords();
        } catch (const zor::Error &) {
            m_records.clear();
        }
    }
    showRecords();
}

void HistoryWindow::showRecords()
{
    const qint64 chosen = current() ? current()->id : 0;
    QTableWidget *list = m_ui->RecordList;
    const QSignalBlocker quiet(list);
    list->setRowCount(int(m_records.size()));
    for (int row = 0; row < m_records.size(); ++row) {
        const hi::TaskRecord &r = m_records[row];
        list->setItem(row, 0, item(r.pending ? QStringLiteral("—") : QString::number(r.id)));
        list->setItem(row, 1, item(hi::timeText(r)));
        list->setItem(row, 2, item(hi::taskTitle(r.task)));
        list->setItem(row, 3, item(r.portName));
        list->setItem(row, 4, item(hi::resultText(r), !r.done));
    }
    int row = 0;
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records[i].id == chosen) row = i;
    if (!m_records.isEmpty()) list->selectRow(row);
    showCurrent();
}

const hi::TaskRecord *HistoryWindow::current() const
{
    const int row = m_ui->RecordList->currentRow();
    return row >= 0 && row < m_records.size() ? &m_records[row] : nullptr;
}

void HistoryWindow::choose(qint64 id)
{
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records[i].id == id) m_ui->RecordList->selectRow(i);
}

void HistoryWindow::fillSideBySide(QTableWidget *table, const QList<hi::SideBySide> &rows)
{
    table->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const hi::SideBySide &r = rows[i];
        table->setItem(i, 0, item(r.label, r.differs));
        table->setItem(i, 1, item(r.found, r.differs));
        table->setItem(i, 2, item(r.left, r.differs));
        if (r.differs) signDifference(table, i);
    }
}

void HistoryWindow::showCurrent()
{
    const hi::TaskRecord *r = current();
    m_ui->TakeFoundButton->setEnabled(r && r->asFound);
    m_ui->TakeLeftButton->setEnabled(r && r->asLeft);
    m_ui->RestoreButton->setEnabled(r && r->asFound);
    m_ui->ReportButton->setEnabled(r != nullptr);
    m_ui->JobButton->setEnabled(r != nullptr);
    if (!r) {
        setPlainText(m_ui->Details, m_loadError.isEmpty() ? say(kEmpty) : m_loadError);
        fillSideBySide(m_ui->Comparison, {});
        fillSideBySide(m_ui->Words, {});
        return;
    }
    QStringList details{QStringLiteral("%1 · %2 · %3").arg(r->program, r->portName, r->device),
                        hi::resultText(*r)};
    if (r->asLeft && !r->asLeftAcknowledged) details << say(kNotAcknowledged);
    if (r->offsetReading || r->gainReading)
        details << say(kReadings)
                       .arg(r->offsetReading ? QString::number(*r->offsetReading) : QStringLiteral("—"))
                       .arg(r->gainReading ? QString::number(*r->gainReading) : QStringLiteral("—"));
    if (!r->digPath.isEmpty()) details << say(kFile).arg(r->digPath);
    if (!r->note.isEmpty()) details << r->note;
    const hi::Check check = hi::checkOf(*r);
    details << say(kVerdict).arg(hi::verdictText(check.verdict)) +
                   (check.why.isEmpty() ? QString() : QStringLiteral(" (") + check.why + u')');
    details << check.differences;
    if (!r->job.isEmpty()) {
        const auto shown = [](const QString &text) { return text.isEmpty() ? QStringLiteral("—") : text; };
        const hi::JobInfo &j = r->job;
        details << say(kJobLine).arg(shown(j.tag), shown(j.serialNumber), shown(j.customer),
                                     shown(j.location), shown(j.technician), shown(j.company));
    }
    setPlainText(m_ui->Details, details.join(u'\n')); // device paths and files as they are
    fillSideBySide(m_ui->Comparison, hi::configurationRows(r->asFound, r->asLeft, r->rangeIndex));
    fillSideBySide(m_ui->Words, hi::wordRows(r->asFound, r->asLeft));
    fitWidthToColumns(m_ui->Words);
}

void HistoryWindow::fitWidthToColumns(QTableWidget *table)
{
    // The words need no more room than their columns: the rest goes to the comparison.
    table->resizeColumnsToContents();
    const int columns = table->horizontalHeader()->length();
    table->setFixedWidth(columns + 2 * table->frameWidth() +
                         table->verticalScrollBar()->sizeHint().width());
}
