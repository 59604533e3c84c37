// The main window's port choice and interface switches: the port menu and its probe, the
// first-run choice, the port assignment window, the power and signal switches with their
// locks, and the activation that drives both lines.
#include "config/Scaling.h"
#include "link/PortAssignments.h"
#include "link/Link.h"
#include "link/OpenFailure.h"
#include "link/Port.h"
#include "platform/Scheduler.h"
#include "gui/MainWindow.h"
#include "gui/PortAssignmentWindow.h"
#include "gui/WindowPlacement.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <exception>

using zor::T;
using zor::Text;
using zor::config::Effects;
using zor::config::Record;
namespace cfg = zor::config;

namespace {
const zor::Phrase kPortAssign1{"Schnittstellen &zuordnen…", "&assign ports…"};
}

void MainWindow::FormActivate()
{
    const Ui::MainWindow &ui = *m_ui;
    m_link.PowerOn = ui.switchpower->isChecked();
    m_powerontimer->start();
    m_Timer3->start();
    ui.switchpower->setEnabled(false);
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, false);
    m_Timer2->start();
    ui.switchsignal->setEnabled(false);
}

void MainWindow::Kommunikation1Click()
{
    for (int n = 1; n <= 4; ++n) {
        bool ok = true;
        QString tip = m_link.port().describeDevice(n, zor::Language);
        try {
            m_link.probePort(n);
        } catch (const zor::link::PortOpenError &e) {
            ok = false;
            tip += u'\n' + zor::link::causeLine(e.failure(), QString()); // why it is greyed
        } catch (const std::exception &) {
            ok = false;
        }
        m_com[n - 1]->setEnabled(ok);
        m_com[n - 1]->setToolTip(tip);
    }
}

void MainWindow::applyFirstRunChoice(int port)
{
    m_com[port - 1]->setChecked(true);
    m_link.PortName = zor::link::comName(port);
    m_link.PortNumber = port;
    onRecord([](Record &r, Effects &fx) { cfg::ApplyFirstRunDefaults(r, fx); });
    showPortName();
    m_link.SignalOn = true;
    m_link.PowerOn = true;
}

void MainWindow::COMClick(int n)
{
    m_com[n - 1]->setChecked(true);
    m_link.PortName = zor::link::comName(n);
    m_link.PortNumber = n;
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, true);
    appendMem(T(Text::SelectedPort) + m_link.PortName);
    // Only the port panel follows the choice; the user's Skalin2 stays.
    showPortName();
}

void MainWindow::showPortName()
{
    m_ui->ComInfo->setText(m_link.PortName);
    showPortTips(zor::Language);
}

void MainWindow::showPortTips(int language)
{
    for (int n = 1; n <= 4; ++n) {
        // Each resolution reads the assignments; ComInfo takes its port's tip from the item.
        const QString tip = m_link.port().describeDevice(n, language);
        m_com[n - 1]->setToolTip(tip);
        if (n == m_link.PortNumber) m_ui->ComInfo->setToolTip(tip);
    }
}

void MainWindow::portItemsLanguage(int language)
{
    m_ui->PortAssign1->setText(zor::say(kPortAssign1, language));
    showPortTips(language);
}

void MainWindow::PortAssign1Click()
{
    if (!m_windows.portAssignment) return;
    // The window's test opens devices itself; the activation when it closes opens the port
    // again, on the device now assigned.
    m_link.port().close();
    // Its size follows its texts and the ports found: both first, then its place.
    if (auto *assignment = qobject_cast<PortAssignmentWindow *>(m_windows.portAssignment))
        assignment->applyLanguage(zor::Language);
    zor::gui::placeBeside(*m_windows.portAssignment, *this);
    runModal(*m_windows.portAssignment);
    showPortName();
}

void MainWindow::ComInfoDblClick()
{
    PortAssign1Click();
}

void MainWindow::taskDialogClosing()
{
    m_powerontimer->start();
    m_Timer3->start();
    m_ui->switchpower->setEnabled(false);
    // A ticked switch gives the port its level; an unticked one keeps the last.
    if (m_ui->switchpower->isChecked()) m_link.PowerOn = true;
    if (m_ui->switchsignal->isChecked()) m_link.SignalOn = true;
}

void MainWindow::taskDialogClosed()
{
    m_Timer2->start();
    m_ui->switchsignal->setEnabled(false);
}

void MainWindow::switchpowerClick()
{
    m_link.PowerOn = m_ui->switchpower->isChecked();
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, true, false);
    m_powerontimer->start();
    m_Timer3->start();
    m_ui->switchpower->setEnabled(false);
}

void MainWindow::switchsignalClick()
{
    m_link.SignalOn = m_ui->switchsignal->isChecked();
    m_link.SetInterfaceLines(m_link.PortName, m_link.PowerOn, m_link.SignalOn, false);
    m_Timer2->start();
    m_ui->switchsignal->setEnabled(false);
}

void MainWindow::powerontimerTimer()
{
    m_powerontimer->stop();
    m_link.SignalOn = m_ui->switchsignal->isChecked();
    try {
        m_link.port().setRts(m_link.SignalOn);
    } catch (const std::exception &) {
        // a closed port: nothing to report
    }
}

void MainWindow::Timer2Timer()
{
    m_Timer2->stop();
    m_ui->switchsignal->setEnabled(true);
}

void MainWindow::Timer3Timer()
{
    m_Timer3->stop();
    m_ui->switchpower->setEnabled(true);
}

void MainWindow::setSwitchChecked(QCheckBox *box, bool checked)
{
    box->setChecked(checked); // a change runs the switch's click handling
}
