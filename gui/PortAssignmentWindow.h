#pragma once

#include "link/PortCatalogue.h"

#include <QDialog>
#include <QList>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace Ui {
class PortAssignmentWindow;
}
namespace zor {
class OneShotTimer;
class Scheduler;
namespace link {
class Port;
}
namespace tasks {
class MeterProbe;
struct ProbeResult;
} // namespace tasks
} // namespace zor

// The port assignment window (its form: PortAssignmentWindow.ui): the machine's serial ports,
// a device for each of COM1 … COM4 (chosen, typed or browsed in /dev; kept at once as the
// user's assignment) and a test that asks the meter with a read pass alone. While shown it
// looks once a second for adapters plugged in or out and assignments changed elsewhere.
class PortAssignmentWindow : public QDialog
{
    Q_OBJECT

public:
    PortAssignmentWindow(zor::Scheduler &scheduler, zor::link::PortCatalogue &catalogue,
                         QWidget *parent = nullptr);
    ~PortAssignmentWindow() override;

    // Captions, table and choices in language (0 German, 1 English).
    void applyLanguage(int language);
    // The test asks the meter through a port of its own: COMn resolves as for a task. Without
    // one the test only opens the device.
    void setPortMaker(std::function<std::unique_ptr<zor::link::Port>()> makePort);

    // [ms] between two looks at the ports while the window is shown. Listing opens nothing
    // and reads a few sysfs files; a file watcher would need the same settling time, since
    // udev makes the by-id name after the device node.
    static constexpr int kPollMs = 1000;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void connectControls();
    // Reads the ports; rebuilds table and choices when they differ (always when forced).
    void refresh(bool force);
    void fillTable();
    void fillChoices(int n);
    void showOpens(int n);
    void pollTimer();
    // Keeps device for COMn and shows what it opens; an assignment that cannot be saved is
    // not shown as made (the error goes on to the caller's box).
    void assign(int n, const QString &device);
    void deviceChosen(int n, int index);
    // The entry's text was typed: a device of its own, or a choice's text.
    void deviceTyped(int n);
    void browseClick(int n);
    void testClick(int n);
    void probeFinished(int n, const zor::tasks::ProbeResult &result);

    std::unique_ptr<Ui::PortAssignmentWindow> m_ui;
    zor::link::PortCatalogue &m_catalogue;
    std::unique_ptr<zor::OneShotTimer> m_poll;
    QList<zor::link::PortInfo> m_ports;
    int m_language = 0;
    std::array<QString, 4> m_assigned; // as the settings held them at the last look
    std::array<QComboBox *, 4> m_device{};
    std::array<QPushButton *, 4> m_browse{};
    std::array<QPushButton *, 4> m_test{};
    std::array<QLabel *, 4> m_opens{};
    zor::Scheduler &m_scheduler;
    std::function<std::unique_ptr<zor::link::Port>()> m_makePort;
    std::unique_ptr<zor::tasks::MeterProbe> m_probe;
};
