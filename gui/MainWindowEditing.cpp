// The main window's configuration handlers: range, decimal point, contact mode, polarity and
// the fields' leave checks. The arithmetic is the configuration core's.
#include "gui/CharacteristicWindow.h"
#include "config/Contact.h"
#include "config/FieldRules.h"
#include "config/Scaling.h"
#include "gui/MainWindow.h"
#include "texts/Phrase.h"
#include "ui_MainWindow.h"

using zor::config::Effects;
using zor::config::Record;
namespace cfg = zor::config;

void MainWindow::ApplyInputRangeWithComInfo()
{
    // Applies the record's current input range with no effects of its own; showPortName runs after
    // onRecord, so it shows the record as changed.
    onRecord([](Record &r, Effects &) { cfg::ApplyInputRange(r); });
    showPortName();
}

void MainWindow::SelectRangeChange(int index)
{
    onRecord([index](Record &r, Effects &fx) { cfg::SelectRangeChange(r, index, fx); });
    showPortName();
}

void MainWindow::DPClick(int button)
{
    onRecord([button](Record &r, Effects &fx) {
        // Exactly one decimal-point flag is set: button 2 gives false, false, true, false, false,
        // and a button outside 0..4 clears all five. The flags are set before DecimalPointClick
        // runs, so it sees them.
        for (int n = 0; n < 5; ++n)
            r.dp[n] = n == button;
        cfg::DecimalPointClick(r, button, fx);
    });
}

void MainWindow::GrenzwertartClick()
{
    onRecord([](Record &r, Effects &fx) { cfg::cycleContactMode(r, fx); });
}

void MainWindow::polaritaetClick()
{
    onRecord([](Record &r, Effects &fx) { cfg::togglePolarity(r, fx); });
}

void MainWindow::FieldExit(int field)
{
    // The caller's field index maps into this table, so it must lie in 0..6. Index 4 is Testin1,
    // which Testin1KeyPress relies on.
    static const cfg::Field fields[7] = {cfg::Field::Skalin1, cfg::Field::Skalin2,
                                         cfg::Field::Skalout1, cfg::Field::Skalout2,
                                         cfg::Field::Testin1, cfg::Field::RelaisOn,
                                         cfg::Field::RelaisOff};
    onRecord([field](Record &r, Effects &fx) { cfg::FieldExit(r, fields[field], fx); });
}

// A key press in Testin1 runs the same leave check as leaving the field.
void MainWindow::Testin1KeyPress() { FieldExit(4); }

// ---- the characteristic window -----------------------------------------------------------------

void MainWindow::Kennlinie1Click()
{
    // The window is given the current record first and is then placed beside the main window.
    m_characteristic->showRecord(record());
    m_characteristic->showBeside(*this);
}

void MainWindow::characteristicLanguage(int language)
{
    // The language value picks one of the two wordings.
    static const zor::Phrase kKennlinie1{"&Kennlinie…", "&characteristic…"};
    m_ui->Kennlinie1->setText(zor::say(kKennlinie1, language));
    m_characteristic->setLanguage(language);
}

// The controls have just been written from the record: the picture follows while it is shown.
void MainWindow::characteristicRecord()
{
    // A hidden window is not redrawn here; Kennlinie1Click hands it the record when it is opened.
    if (m_characteristic->isVisible()) m_characteristic->showRecord(m_rec);
}
