/*
 * Shows the machine's serial ports in a table, two rows per port, and keeps four editable device
 * boxes, one each for COM1 to COM4, in step with the saved assignments. refresh is the hub.
 * showEvent forces it through applyLanguage; after that, a one-shot poll timer and each activation
 * of the window call it unforced, and it rebuilds only what changed. Choosing, typing or browsing
 * a device all end in assign, which saves at once and puts any warning in the message pane.
 * Testing either opens the device through the catalogue or, when a port maker is set, runs a
 * MeterProbe with every test button disabled until it finishes or the window hides.
 */
#include "gui/PortAssignmentWindow.h"

#include "gui/AccessibleNames.h"
#include "gui/PlainText.h"
#include "link/Port.h"
#include "link/PortAssignments.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/Scheduler.h"
#include "tasks/MeterProbe.h"
#include "texts/Phrase.h"
#include "ui_PortAssignmentWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

using zor::Phrase;
using zor::say;

namespace {

const Phrase kTitle{"Schnittstellen zuordnen", "Assign ports"};
const Phrase kFound{"Gefundene Schnittstellen", "Ports found"};
// Each port takes two rows: these columns, then its path across all of them.
const Phrase kColumns[] = {{"Schnittstelle", "Port"},
                           {"Beschreibung", "Description"},
                           {"Hersteller", "Manufacturer"},
                           {"Seriennummer", "Serial number"},
                           {"USB-ID", "USB ID"}};
constexpr int kColumnCount = 5;
const Phrase kNoPorts{"Keine serielle Schnittstelle gefunden. Ist der USB-Adapter eingesteckt?",
                      "No serial port found. Is the USB adapter plugged in?"};
const Phrase kAssign{"Zuordnung (für zor48x24 und zorcfg)", "Assignment (for zor48x24 and zorcfg)"};
const Phrase kTest{"Testen", "Test"};
const Phrase kBrowse{"Gerät in /dev suchen", "look for the device in /dev"};
const Phrase kDevices{"Geräte  *", "devices  *"};
const Phrase kAsking{"%1: %2 – das Messgerät wird gefragt (nur ein Lesedurchgang, nichts wird "
                     "geschrieben)…",
                     "%1: %2 – asking the meter (a read pass only, nothing is written)…"};
const Phrase kClose{"schließen", "close"};
const Phrase kOpens{"öffnet %1", "opens %1"};
const Phrase kOpened{"%1: %2 geöffnet und wieder geschlossen, kein Byte gesendet.",
                     "%1: %2 opened and closed again, no byte sent."};

} // namespace

PortAssignmentWindow::PortAssignmentWindow(zor::Scheduler &scheduler,
                                           zor::link::PortCatalogue &catalogue, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PortAssignmentWindow>()), m_catalogue(catalogue),
      m_scheduler(scheduler)
{
    // setupUi must run first: the arrays below take the form's widgets, and every per-port method
    // indexes them by COM number minus one.
    m_ui->setupUi(this);
    const Ui::PortAssignmentWindow &ui = *m_ui;
    // Slot n-1 of each array is COMn's control, so m_device[0] is COM1's box.
    m_device = {ui.device1, ui.device2, ui.device3, ui.device4};
    m_browse = {ui.browse1, ui.browse2, ui.browse3, ui.browse4};
    m_test = {ui.test1, ui.test2, ui.test3, ui.test4};
    m_opens = {ui.opens1, ui.opens2, ui.opens3, ui.opens4};
    for (QPushButton *browse : m_browse)
        browse->setMaximumWidth(browse->sizeHint().height() * 2);
    for (QComboBox *box : m_device) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Any device can be typed: a pseudo-terminal, an adapter the catalogue misses.
        box->setEditable(true);
        // Typed text is never added as an item by the box itself; deviceTyped decides what is kept
        // and fillChoices rebuilds the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The entry is named after its box, so "device1" gets "device1Entry".
        box->lineEdit()->setObjectName(box->objectName() + QStringLiteral("Entry"));
    }
    QHeaderView *columns = ui.foundPorts->horizontalHeader();
    // Every column but the last fits its contents; the last stretches to fill the table's width.
    for (int column = 0; column < kColumnCount - 1; ++column)
        columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(kColumnCount - 1, QHeaderView::Stretch);
    ui.foundPorts->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The timer fires once per start; pollTimer restarts it after each look, so two looks never
    // overlap.
    m_poll = scheduler.createTimer(kPollMs, [this] { zor::guarded([this] { pollTimer(); }); });
    connectControls();
}

PortAssignmentWindow::~PortAssignmentWindow() = default;

void PortAssignmentWindow::setPortMaker(std::function<std::unique_ptr<zor::link::Port>()> makePort)
{
    m_makePort = std::move(makePort);
}

void PortAssignmentWindow::connectControls()
{
    // n runs from 1 to 4 and is captured by value, so each lambda calls its handler with its own
    // COM number.
    for (int n = 1; n <= 4; ++n) {
        connect(m_device[n - 1], &QComboBox::activated, this, [this, n](int index) {
            zor::guarded([this, n, index] { deviceChosen(n, index); });
        });
        // editingFinished fires on Return or when focus leaves the entry; activated fires only
        // when the user picks an item.
        connect(m_device[n - 1]->lineEdit(), &QLineEdit::editingFinished, this,
                [this, n] { zor::guarded([this, n] { deviceTyped(n); }); });
        connect(m_browse[n - 1], &QPushButton::clicked, this,
                [this, n] { zor::guarded([this, n] { browseClick(n); }); });
        connect(m_test[n - 1], &QPushButton::clicked, this,
                [this, n] { zor::guarded([this, n] { testClick(n); }); });
    }
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void PortAssignmentWindow::applyLanguage(int language)
{
    // Stored before refresh(true), because fillChoices and showOpens read m_language.
    m_language = language;
    const Ui::PortAssignmentWindow &ui = *m_ui;
    setWindowTitle(say(kTitle, language));
    ui.foundBox->setTitle(say(kFound, language));
    QStringList headers;
    for (const Phrase &column : kColumns)
        headers << say(column, language);
    ui.foundPorts->setHorizontalHeaderLabels(headers);
    ui.noPorts->setText(say(kNoPorts, language));
    ui.assignBox->setTitle(say(kAssign, language));
    for (QPushButton *test : m_test)
        test->setText(say(kTest, language));
    for (QPushButton *browse : m_browse)
        browse->setToolTip(say(kBrowse, language));
    ui.closeButton->setText(say(kClose, language));
    zor::gui::nameControls(*this, language);
    // Forced, so table and choices are rebuilt in the new language even when ports and assignments
    // are unchanged.
    refresh(true);
}

void PortAssignmentWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Messages from an earlier showing are dropped.
    m_ui->messages->clear();
    // applyLanguage ends in a forced refresh, so the window opens up to date before polling
    // starts.
    zor::guarded([this] { applyLanguage(zor::Language); });
    m_poll->start();
}

void PortAssignmentWindow::hideEvent(QHideEvent *event)
{
    m_poll->stop();
    // The buttons that testClick disabled are enabled here, since the cancelled probe's finish is
    // not relied on.
    if (m_probe && m_probe->running()) {
        m_probe->cancel();
        for (QPushButton *test : m_test)
            test->setEnabled(true);
    }
    QDialog::hideEvent(event);
}

void PortAssignmentWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Back from another program (zorcfg ports --assign): show what the settings hold now.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        zor::guarded([this] { refresh(false); });
}

void PortAssignmentWindow::pollTimer()
{
    // Restarted only while visible, so a hide ends the polling.
    m_poll->stop();
    refresh(false);
    if (isVisible()) m_poll->start();
}

void PortAssignmentWindow::refresh(bool force)
{
    // Both the port list and the four saved assignments are read on every look, whatever is then
    // rebuilt.
    const QList<zor::link::PortInfo> ports = m_catalogue.ports();
    std::array<QString, 4> assigned;
    for (int n = 1; n <= 4; ++n)
        assigned[n - 1] = zor::link::assignedDevice(n);
    // An unforced look that finds nothing changed leaves every widget as it is.
    if (!force && ports == m_ports && assigned == m_assigned) return;
    m_assigned = assigned;
    // The table depends on the ports alone. The choices depend on ports and assignments, so they
    // are rebuilt on any change.
    if (force || ports != m_ports) {
        m_ports = ports;
        fillTable();
    }
    for (int n = 1; n <= 4; ++n) {
        // Not while the user types into the entry.
        if (!force && m_device[n - 1]->lineEdit()->isModified()) continue;
        fillChoices(n);
        showOpens(n);
    }
}

void PortAssignmentWindow::fillTable()
{
    QTableWidget *table = m_ui->foundPorts;
    // Spans go before the row count changes; otherwise an old path row's span would stay on a row
    // that now holds columns.
    table->clearSpans();
    // Three ports give six rows: rows 0, 2 and 4 hold the columns, and rows 1, 3 and 5 hold the
    // paths.
    table->setRowCount(int(m_ports.size()) * 2);
    const auto cell = [table](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        // The tooltip goes through plainToolTip, so a name that looks like HTML is shown as it is.
        item->setToolTip(plainToolTip(text));
        table->setItem(row, column, item);
    };
    for (int i = 0; i < m_ports.size(); ++i) {
        const zor::link::PortInfo &port = m_ports.at(i);
        const QString cells[kColumnCount] = {port.systemName, port.description, port.manufacturer,
                                             port.serialNumber, port.usbId()};
        for (int column = 0; column < kColumnCount; ++column)
            cell(2 * i, column, cells[column]);
        cell(2 * i + 1, 0, port.preferredPath());
        // The path row is one cell across all kColumnCount columns.
        table->setSpan(2 * i + 1, 0, 1, kColumnCount);
    }
    m_ui->noPorts->setVisible(m_ports.isEmpty());
}

void PortAssignmentWindow::fillChoices(int n)
{
    QComboBox *box = m_device[n - 1];
    const QString assigned = zor::link::assignedDevice(n);
    // The box emits nothing while it is cleared and refilled.
    const QSignalBlocker block(box);
    box->clear();
    for (const zor::link::DeviceChoice &choice :
         zor::link::deviceChoices(n, m_ports, assigned, m_language))
        box->addItem(choice.text, choice.device);
    // findData gives -1 when the saved device is not among the choices, and max turns that into
    // the first item.
    box->setCurrentIndex(std::max(0, box->findData(assigned)));
}

void PortAssignmentWindow::showOpens(int n)
{
    // resolvePort gives the device COMn opens now, whether or not it was assigned here.
    setPlainText(m_opens[n - 1],
                 say(kOpens, m_language)
                     .arg(zor::link::deviceWithOrigin(zor::link::resolvePort(n), m_language)));
}

void PortAssignmentWindow::assign(int n, const QString &device)
{
    try {
        // assignDevice reports a save that fails by throwing zor::Error.
        zor::link::assignDevice(n, device);
    } catch (const zor::Error &) {
        // Not saved: the choice shows what COMn still opens; the box says why.
        fillChoices(n);
        // Rethrown, so the caller learns why the save failed.
        throw;
    }
    // Recorded, so the next poll does not take this assignment for a change made elsewhere and
    // rebuild the box.
    m_assigned[n - 1] = device;
    showOpens(n);
    const QString warning = zor::link::assignmentWarning(n, device);
    if (!warning.isEmpty()) m_ui->messages->appendPlainText(warning);
}

void PortAssignmentWindow::deviceChosen(int n, int index)
{
    // Each item's data holds the device; its text is only the label.
    assign(n, m_device[n - 1]->itemData(index).toString());
}

void PortAssignmentWindow::deviceTyped(int n)
{
    QComboBox *box = m_device[n - 1];
    // Cleared first, so polling may rebuild the box again even if assign throws.
    box->lineEdit()->setModified(false);
    const QString text = box->currentText().trimmed();
    // Text equal to a choice's label counts as picking that choice.
    const int index = box->findText(text);
    if (index >= 0) {
        box->setCurrentIndex(index);
        deviceChosen(n, index);
        return;
    }
    // Any other text goes through deviceToKeep, with the known ports, to the device that is saved.
    assign(n, zor::link::deviceToKeep(text, m_ports));
    fillChoices(n); // the typed device among the choices
}

void PortAssignmentWindow::browseClick(int n)
{
    // The browser starts at the current device when it lies under /dev/, else at /dev/ itself.
    const QString current = zor::link::resolvePort(n).device;
    const auto path = zor::desktop().openFileName(
        {{say(kDevices, m_language), QStringLiteral("*")}}, QString(),
        current.startsWith(QLatin1String("/dev/")) ? current : QStringLiteral("/dev/"));
    // A cancelled or empty choice changes nothing.
    if (!path || path->isEmpty()) return;
    assign(n, zor::link::deviceToKeep(*path, m_ports));
    fillChoices(n);
}

void PortAssignmentWindow::testClick(int n)
{
    const zor::link::ResolvedPort port = zor::link::resolvePort(n);
    const QString name = zor::link::comName(n);
    // Without a port maker the test only opens and closes the device through the catalogue, then
    // reports the failure's cause or that it opened.
    if (!m_makePort) {
        const std::optional<zor::link::OpenFailure> failure = m_catalogue.tryOpen(port.device);
        m_ui->messages->appendPlainText(failure ? zor::link::causeLine(*failure, name)
                                                : say(kOpened).arg(name, port.device));
        return;
    }
    // Only one probe runs at a time.
    if (m_probe && m_probe->running()) return;
    m_ui->messages->appendPlainText(say(kAsking, m_language).arg(name, port.device));
    // All four buttons are disabled, since a probe for any COM number uses the single m_probe.
    for (QPushButton *test : m_test)
        test->setEnabled(false);
    // A new probe replaces and destroys the one before it.
    m_probe = std::make_unique<zor::tasks::MeterProbe>(m_scheduler, m_makePort(), n, name);
    m_probe->onFinished = [this, n](const zor::tasks::ProbeResult &result) {
        // result is taken by reference and used only during this call.
        zor::guarded([this, n, &result] { probeFinished(n, result); });
    };
    m_probe->start();
}

void PortAssignmentWindow::probeFinished(int n, const zor::tasks::ProbeResult &result)
{
    // Every test button is enabled again, whichever COM number was tested.
    for (QPushButton *test : m_test)
        test->setEnabled(true);
    for (const QString &line : zor::tasks::probeText(result, zor::link::comName(n), m_language))
        m_ui->messages->appendPlainText(line);
}
