#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zor::history {
class SyncWorker;
}

// The plant's PostgreSQL server of the history ("Server…"): its address as a libpq URI, never a
// password (that goes into ~/.pgpass), checked on the worker's thread so the window never waits;
// an empty address is no server. OK takes only an address that fits.
class ServerDialog : public QDialog
{
    Q_OBJECT

public:
    // sync: where a check runs; none: no check.
    explicit ServerDialog(zor::history::SyncWorker *sync, QWidget *parent = nullptr);

    void setUri(const QString &uri);
    QString uri() const;
    // Asks the server whether it holds a plant's history; the answer shows below.
    void check();
    void accept() override;
    void applyLanguage();

private:
    // "" when the address fits (or is empty), else why not.
    QString problem() const;

    zor::history::SyncWorker *m_sync;
    QLabel *m_about = nullptr;
    QLabel *m_label = nullptr;
    QLineEdit *m_uri = nullptr;
    QPushButton *m_check = nullptr;
    QLabel *m_result = nullptr;
};
