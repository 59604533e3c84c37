#pragma once

#include "history/TaskRecord.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;

// The instrument and the job of a task, as the report names them: tag, serial number, customer,
// location, technician and company, and for a calibration the reference standard with its due
// date. Technician and company are the user's own and carry over to the next task.
class JobDialog : public QDialog
{
    Q_OBJECT

public:
    explicit JobDialog(QWidget *parent = nullptr);

    void setJob(const zor::history::JobInfo &job);
    zor::history::JobInfo job() const;
    // Captions in the current language.
    void applyLanguage();

private:
    static constexpr int kFields = 8;
    std::array<QLineEdit *, kFields> m_fields{};
    std::array<QLabel *, kFields> m_labels{};
};
