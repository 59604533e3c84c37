#pragma once

#include "history/TaskRecord.h"
#include "history/WordView.h"

#include <QList>
#include <QWidget>
#include <memory>

class QTableWidget;

namespace Ui {
class HistoryWindow;
}
namespace zor::history {
class HistoryStore;
}

// The meter history (its form: HistoryWindow.ui): the records newest first; for the chosen one
// as found beside as left with the differences marked, and the raw words. Its actions are
// carried out by the main window. Stays open beside it and follows its language.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryWindow(zor::history::HistoryStore &store, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    // Reads the records again; the chosen one stays chosen when it is still there.
    void refresh();
    // Captions and the shown texts in the current language.
    void applyLanguage();
    // The record shown, if any.
    const zor::history::TaskRecord *current() const;
    void choose(qint64 id);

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
    void fitWidthToColumns(QTableWidget *table);
    void fillSideBySide(QTableWidget *table, const QList<zor::history::SideBySide> &rows);

    std::unique_ptr<Ui::HistoryWindow> m_ui;
    zor::history::HistoryStore &m_store;
    QList<zor::history::TaskRecord> m_records;
    QString m_loadError;
};
