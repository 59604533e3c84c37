/*
 * Builds a form of eight labelled line edits, one for each QString member of zor::history::JobInfo
 * that the kJobFields table lists. Each table row pairs an edit's object name and two-language
 * caption with a pointer to the member it edits. setJob copies a JobInfo into the edits and job()
 * builds a new one from them, both walking the same table, so table order and the edits' index
 * order must stay the same. applyLanguage sets the title and captions again and can be called
 * after a language switch.
 */
#include "gui/JobDialog.h"

#include "texts/Phrase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using zor::Phrase;
using zor::say;

namespace {

constexpr Phrase kTitle{"Messstelle und Auftrag", "Instrument and job"};

// One row of the form. A row's index in kJobFields is also its index into m_fields and m_labels,
// and every loop runs to kFields, so the table must hold at least kFields rows.
struct Field
{
    const char *name; // objectName
    Phrase label;
    // Member pointer into JobInfo, read with job.* in setJob and written the same way in job().
    QString zor::history::JobInfo::*text;
};
const Field kJobFields[] = {
    {"JobTag", {"&Messstelle (Tag):", "&Tag:"}, &zor::history::JobInfo::tag},
    {"JobSerial", {"&Seriennummer:", "&Serial number:"}, &zor::history::JobInfo::serialNumber},
    {"JobCustomer", {"&Kunde:", "&Customer:"}, &zor::history::JobInfo::customer},
    {"JobLocation", {"&Ort:", "&Location:"}, &zor::history::JobInfo::location},
    {"JobTechnician", {"T&echniker:", "T&echnician:"}, &zor::history::JobInfo::technician},
    {"JobCompany", {"&Firma:", "C&ompany:"}, &zor::history::JobInfo::company},
    {"JobReference",
     {"&Referenznormal:", "&Reference standard:"},
     &zor::history::JobInfo::reference},
    {"JobReferenceDue",
     {"Referenz &fällig am:", "Reference &due:"},
     &zor::history::JobInfo::referenceDue},
};

} // namespace

JobDialog::JobDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JobForm"));
    auto *form = new QFormLayout;
    for (int i = 0; i < kFields; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QLatin1String(kJobFields[i].name));
        // Gives room for about 32 average characters in the edit's own font.
        m_fields[i]->setMinimumWidth(m_fields[i]->fontMetrics().averageCharWidth() * 32);
        m_labels[i] = new QLabel(this);
        // The buddy makes the caption's & mnemonic move focus to this edit.
        m_labels[i]->setBuddy(m_fields[i]);
        form->addRow(m_labels[i], m_fields[i]);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    applyLanguage();
}

void JobDialog::applyLanguage()
{
    setWindowTitle(say(kTitle));
    for (int i = 0; i < kFields; ++i)
        m_labels[i]->setText(say(kJobFields[i].label));
}

void JobDialog::setJob(const zor::history::JobInfo &job)
{
    for (int i = 0; i < kFields; ++i)
        m_fields[i]->setText(job.*kJobFields[i].text);
}

zor::history::JobInfo JobDialog::job() const
{
    zor::history::JobInfo job;
    for (int i = 0; i < kFields; ++i)
        job.*kJobFields[i].text = m_fields[i]->text().trimmed();
    return job;
}
