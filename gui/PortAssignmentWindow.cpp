#include "gui/PortAssignmentWindow.h"

#include "gui/AccessibleNames.h"
#include "link/PortAssignments.h"
#include "platform/Guard.h"
#include "platform/Scheduler.h"
#include "texts/Phrase.h"
#include "ui_PortAssignmentWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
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
const Phrase kTest{"testen", "test"};
const Phrase kClose{"schließen", "close"};
const Phrase kOpens{"öffnet %1", "opens %1"};
const Phrase kOpened{"%1: %2 geöffnet und wieder geschlossen, kein Byte gesendet.",
                     "%1: %2 opened and closed again, no byte sent."};

} // namespace

PortAssignmentWindow::PortAssignmentWindow(zor::Scheduler &scheduler,
                                           zor::link::PortCatalogue &catalogue, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PortAssignmentWindow>()), m_catalogue(catalogue)
{
    m_ui->setupUi(this);
    const Ui::PortAssignmentWindow &ui = *m_ui;
    m_device = {ui.device1, ui.device2, ui.device3, ui.device4};
    m_test = {ui.test1, ui.test2, ui.test3, ui.test4};
    m_opens = {ui.opens1, ui.opens2, ui.opens3, ui.opens4};
    for (QComboBox *box : m_device)
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QHeaderView *columns = ui.foundPorts->horizontalHeader();
    for (int column = 0; column < kColumnCount - 1; ++column)
        columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(kColumnCount - 1, QHeaderView::Stretch);
    ui.foundPorts->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_poll = scheduler.createTimer(kPollMs, [this] { zor::guarded([this] { pollTimer(); }); });
    connectControls();
}

PortAssignmentWindow::~PortAssignmentWindow() = default;

void PortAssignmentWindow::connectControls()
{
    for (int n = 1; n <= 4; ++n) {
        connect(m_device[n - 1], &QComboBox::activated, this, [this, n](int index) {
            zor::guarded([this, n, index] { deviceChosen(n, index); });
        });
        connect(m_test[n - 1], &QPushButton::clicked, this,
                [this, n] { zor::guarded([this, n] { testClick(n); }); });
    }
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void PortAssignmentWindow::applyLanguage(int language)
{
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
    ui.closeButton->setText(say(kClose, language));
    zor::gui::nameControls(*this, language);
    refresh(true);
}

void PortAssignmentWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_ui->messages->clear();
    zor::guarded([this] { applyLanguage(zor::Language); });
    m_poll->start();
}

void PortAssignmentWindow::hideEvent(QHideEvent *event)
{
    m_poll->stop();
    QDialog::hideEvent(event);
}

void PortAssignmentWindow::pollTimer()
{
    m_poll->stop();
    refresh(false);
    if (isVisible()) m_poll->start();
}

void PortAssignmentWindow::refresh(bool force)
{
    const QList<zor::link::PortInfo> ports = m_catalogue.ports();
    if (!force && ports == m_ports) return;
    m_ports = ports;
    fillTable();
    for (int n = 1; n <= 4; ++n) {
        fillChoices(n);
        showOpens(n);
    }
}

void PortAssignmentWindow::fillTable()
{
    QTableWidget *table = m_ui->foundPorts;
    table->clearSpans();
    table->setRowCount(int(m_ports.size()) * 2);
    const auto cell = [table](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setToolTip(text);
        table->setItem(row, column, item);
    };
    for (int i = 0; i < m_ports.size(); ++i) {
        const zor::link::PortInfo &port = m_ports.at(i);
        const QString cells[kColumnCount] = {port.systemName, port.description, port.manufacturer,
                                             port.serialNumber, port.usbId()};
        for (int column = 0; column < kColumnCount; ++column)
            cell(2 * i, column, cells[column]);
        cell(2 * i + 1, 0, port.preferredPath());
        table->setSpan(2 * i + 1, 0, 1, kColumnCount);
    }
    m_ui->noPorts->setVisible(m_ports.isEmpty());
}

void PortAssignmentWindow::fillChoices(int n)
{
    QComboBox *box = m_device[n - 1];
    const QString assigned = zor::link::assignedDevice(n);
    const QSignalBlocker block(box);
    box->clear();
    for (const zor::link::DeviceChoice &choice :
         zor::link::deviceChoices(n, m_ports, assigned, m_language))
        box->addItem(choice.text, choice.device);
    box->setCurrentIndex(std::max(0, box->findData(assigned)));
}

void PortAssignmentWindow::showOpens(int n)
{
    m_opens[n - 1]->setText(
        say(kOpens, m_language)
            .arg(zor::link::deviceWithOrigin(zor::link::resolvePort(n), m_language)));
}

void PortAssignmentWindow::deviceChosen(int n, int index)
{
    zor::link::assignDevice(n, m_device[n - 1]->itemData(index).toString());
    showOpens(n);
}

void PortAssignmentWindow::testClick(int n)
{
    const zor::link::ResolvedPort port = zor::link::resolvePort(n);
    const std::optional<zor::link::OpenFailure> failure = m_catalogue.tryOpen(port.device);
    m_ui->messages->appendPlainText(failure ? zor::link::causeLine(*failure, zor::link::comName(n))
                                            : say(kOpened).arg(zor::link::comName(n), port.device));
}
