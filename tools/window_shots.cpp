// Saves a picture of every window and drop-down menu of the program, offscreen:
//   zor-window-shots <folder> [language 0|1]
// The windows are built as the program builds them, in a scratch working directory with a saved
// state, on ports that do not exist. Run with QT_SCALE_FACTOR=2 for 200 %. The port assignment
// window shows a sample machine (a USB adapter and an on-board port) and a scratch user's
// assignment, with the result of a failed test.
#include "gui/CharacteristicWindow.h"
#include "config/Scaling.h"
#include "history/HistoryStore.h"
#include "gui/HistoryWindow.h"
#include "gui/ServerDialog.h"
#include "history/ServerAddress.h"
#include "gui/JobDialog.h"
#include "report/ServiceReport.h"
#include "link/Link.h"
#include "gui/PortAssignmentWindow.h"
#include "link/PortAssignments.h"
#include "link/QSerialPortBackend.h"
#include "gui/TransferWindow.h"
#include "platform/QtScheduler.h"
#include "gui/PortDialog.h"
#include "gui/ProgramStart.h"
#include "gui/MainWindow.h"
#include "gui/TaskDialog.h"
#include "texts/TextTable.h"
#include "gui/AboutBox.h"
#include "gui/HelpBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

QByteArray initFile(int language)
{
    const char *lines[] = {"4824-1", "V6.0",  "COM1",      "2",         "1",
                           "    4",  "    0", "   20",     " 1000",     "   12",
                           "device on", "signal on", "  800", "  700", "gwnorm",
                           "+ / -",  nullptr, "",          "",          ""};
    QByteArray out;
    for (int i = 0; i < 20; ++i)
        out += (lines[i] ? QByteArray(lines[i]) : QByteArray::number(language)) + "\r\n";
    return out;
}

// A few tasks in the history: a calibration, a write cut at its last reply byte, its restore.
void recordSomeTasks()
{
    namespace hi = zor::history;
    const zor::meter::Words found = {7,     0,     8300,  2049,  128,   2,     3048,  2948,
                                    48879, 10000, 12000, 10000, 12000, 11000, 10900, 1};
    zor::meter::Words calibrated = found;
    calibrated[0] = 65533;
    calibrated[2] = 8200;
    zor::meter::Words written = {65533, 100, 8200, 1042, 0, 4, 1150, 1050,
                                48879, 10400, 12000, 10000, 11000, 10800, 10700, 1};
    hi::HistoryStore store;
    hi::TaskRecord r;
    r.timeUtc = QDateTime(QDate(2024, 5, 6), QTime(8, 0), Qt::UTC);
    r.utcOffsetS = 7200;
    r.program = QStringLiteral("zor48x24");
    r.portName = QStringLiteral("COM1");
    r.device = QStringLiteral("/dev/ttyUSB0");
    r.rangeIndex = 1;
    r.task = hi::TaskName::Calibrate;
    r.done = true;
    r.asFound = found;
    r.asLeft = calibrated;
    r.asLeftAcknowledged = true;
    r.offsetReading = -3;
    r.gainReading = 1998;
    r.job.tag = QStringLiteral("LT-301");
    r.job.serialNumber = QStringLiteral("2024-0815");
    const qint64 calibration = store.add(r);
    // Its customer typed in later: a text version.
    hi::JobInfo completed = r.job;
    completed.customer = QStringLiteral("Stadtwerke Musterstadt");
    store.addTextVersion(calibration, completed, r.localTime().addDays(1));
    r.timeUtc = r.timeUtc.addSecs(600);
    r.task = hi::TaskName::Write;
    r.done = false;
    r.failure = QStringLiteral("Fehler Empfang");
    r.asFound = calibrated;
    r.asLeft = written;
    r.asLeftAcknowledged = false;
    r.offsetReading.reset();
    r.gainReading.reset();
    r.digPath = QStringLiteral("/home/lab/tank3.dig");
    store.add(r);
    r.timeUtc = r.timeUtc.addSecs(120);
    r.task = hi::TaskName::Restore;
    r.done = true;
    r.failure.clear();
    r.asFound = written;
    r.asLeft = calibrated;
    r.asLeftAcknowledged = true;
    r.readBack = calibrated;
    r.digPath.clear();
    store.add(r);
    // Another instrument, long ago: overdue.
    r.timeUtc = r.timeUtc.addYears(-2);
    r.job.tag = QStringLiteral("FT-12");
    r.job.serialNumber = QStringLiteral("2019-0042");
    store.add(r);
}

// A USB adapter and an on-board UART; the adapter may not be opened by this user.
class SamplePorts : public zor::link::PortCatalogue
{
public:
    SamplePorts()
    {
        zor::link::PortInfo usb;
        usb.systemName = QStringLiteral("ttyUSB0");
        usb.systemPath = QStringLiteral("/dev/ttyUSB0");
        usb.stablePath =
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3Z7Q-if00-port0");
        usb.description = QStringLiteral("FT232R USB UART");
        usb.manufacturer = QStringLiteral("FTDI");
        usb.serialNumber = QStringLiteral("A10K3Z7Q");
        usb.vendorId = 0x0403;
        usb.productId = 0x6001;
        zor::link::PortInfo uart;
        uart.systemName = QStringLiteral("ttyS0");
        uart.systemPath = QStringLiteral("/dev/ttyS0");
        m_ports = {usb, uart};
    }
    QList<zor::link::PortInfo> ports() const override { return m_ports; }
    std::optional<zor::link::OpenFailure> tryOpen(const QString &device) const override
    {
        zor::link::OpenFailure denied;
        denied.cause = zor::link::OpenFailure::Cause::NoPermission;
        denied.device = device;
        denied.group = QStringLiteral("dialout");
        return denied;
    }
    QString adapter() const { return m_ports.first().stablePath; }

private:
    QList<zor::link::PortInfo> m_ports;
};

// A configuration for the characteristic window, set as a read of the meter would set it.
struct Shown
{
    const char *name;
    int rangeIndex;
    const char *skalin1, *skalout1, *skalin2, *skalout2, *testin1;
    int decimalPoint;
    bool plusOnly;
    zor::config::ContactMode mode;
    const char *relaisOn, *relaisOff;
};

void showConfiguration(MainWindow &form, const Shown &s)
{
    using namespace zor::config;
    Record &r = form.record();
    r.rangeIndex = s.rangeIndex;
    ApplyInputRange(r);
    r.skalin1 = padField(QString::fromLatin1(s.skalin1));
    r.skalout1 = padField(QString::fromLatin1(s.skalout1));
    r.skalin2 = padField(QString::fromLatin1(s.skalin2));
    r.skalout2 = padField(QString::fromLatin1(s.skalout2));
    r.testin1 = padField(QString::fromLatin1(s.testin1));
    r.plusOnly = s.plusOnly;
    r.contactMode = s.mode;
    r.relaisOn = padField(QString::fromLatin1(s.relaisOn));
    r.relaisOff = padField(QString::fromLatin1(s.relaisOff));
    SelectDecimalPoint(r, s.decimalPoint, form.effects());
    RecomputeScaling(r, form.effects());
    form.recordDecoded();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    for (int n = 1; n <= 4; ++n)
        qputenv((QByteArray("ZOR_COM") + QByteArray::number(n)).constData(),
                QByteArray("/nonexistent/zor-com") + QByteArray::number(n));
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: zor-window-shots <folder> [language 0|1]\n");
        return 2;
    }
    const QDir folder(QDir(args[1]).absolutePath());
    folder.mkpath(QStringLiteral("."));
    const int language = args.size() > 2 ? args[2].toInt() : 0;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // The assignments of a scratch user, not the developer's; a few tasks in its history.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    recordSomeTasks();
    QFile f(QStringLiteral("initdig.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(initFile(language));
    f.close();

    zor::QtScheduler scheduler;
    zor::link::Link link(scheduler, std::make_unique<zor::link::QSerialPortBackend>(scheduler));
    ProgramWindows w(scheduler, link);
    w.mainWindow->show();
    w.mainWindow->activateWindow();
    settle();

    int failures = 0;
    auto shoot = [&](QWidget *win, const QString &name) {
        win->show();
        settle();
        const QString path = folder.filePath(name + QStringLiteral(".png"));
        if (win->grab().save(path))
            std::printf("%s %dx%d\n", qPrintable(path), win->width(), win->height());
        else
            ++failures;
    };
    shoot(w.mainWindow.get(), QStringLiteral("main"));
    // Each drop-down menu as it opens (Kommunikation probes the ports first).
    for (const char *name : {"Datei1", "Kommunikation1", "CommPortSetup1", "Hilfe1"}) {
        auto *menu = w.mainWindow->findChild<QMenu *>(QLatin1String(name));
        menu->popup(w.mainWindow->mapToGlobal(QPoint(0, 0)));
        shoot(menu, QStringLiteral("menu-") + QLatin1String(name));
        menu->hide();
        settle();
    }
    shoot(w.transferWindow.get(), QStringLiteral("transfer"));
    w.transferWindow->hide();
    shoot(w.portDialog.get(), QStringLiteral("portdialog"));
    w.portDialog->hide();
    shoot(w.taskDialog.get(), QStringLiteral("task"));
    w.taskDialog->hide();
    shoot(w.germanHelp.get(), QStringLiteral("help-de"));
    w.germanHelp->hide();
    shoot(w.englishHelp.get(), QStringLiteral("help-en"));
    w.englishHelp->hide();
    shoot(w.about.get(), QStringLiteral("about"));
    w.about->hide();
    // The offscreen screen (800 × 600) is smaller than any real one: the added windows, which
    // shrink to fit the screen they open on, are shot at their designed size.
    const QSize characteristicDesign = w.mainWindow->characteristicWindow()->size();
    // A plant's server set: what is not yet there is marked.
    const QString plant = QStringLiteral("postgresql://anna@anlage-db/zor?sslmode=verify-full");
    zor::history::setConfiguredServer(plant);
    w.mainWindow->findChild<QAction *>(QStringLiteral("MenueVerlauf"))->trigger();
    if (auto *history = w.mainWindow->findChild<HistoryWindow *>()) {
        zor::history::HistoryStore designStore;
        history->resize(HistoryWindow(designStore).size());
        history->choose(2); // the write cut short: differences on both sides
        shoot(history, QStringLiteral("history"));
        // The instruments with their due dates.
        if (auto *pages = history->findChild<QTabWidget *>(QStringLiteral("Pages"))) {
            pages->setCurrentIndex(1);
            shoot(history, QStringLiteral("history-fleet"));
            pages->setCurrentIndex(0);
        }
        history->hide();
        try {
            zor::history::HistoryStore store;
            zor::report::writeReportPdf(*store.find(1), folder.filePath(QStringLiteral("report.pdf")));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "report: %s\n", e.what());
            ++failures;
        }
    } else {
        ++failures;
    }

    SamplePorts samplePorts;
    // COM1 as the environment names it, COM2 assigned, COM3 and COM4 by default.
    for (const char *name : {"ZOR_COM2", "ZOR_COM3", "ZOR_COM4"})
        qunsetenv(name);
    zor::link::assignDevice(2, samplePorts.adapter());
    PortAssignmentWindow assignment(scheduler, samplePorts, w.mainWindow.get());
    assignment.show();
    settle();
    assignment.findChild<QPushButton *>(QStringLiteral("test2"))->click();
    shoot(&assignment, QStringLiteral("portassignment"));
    assignment.hide();

    // The plant's server.
    ServerDialog server(nullptr, w.mainWindow.get());
    server.setUri(plant);
    shoot(&server, QStringLiteral("server"));
    server.hide();

    // The instrument and job of a task, typed in.
    JobDialog job(w.mainWindow.get());
    zor::history::JobInfo sample;
    sample.tag = QStringLiteral("LT-301");
    sample.serialNumber = QStringLiteral("2024-0815");
    sample.customer = QStringLiteral("Stadtwerke Musterstadt");
    sample.technician = QStringLiteral("A. Muster");
    job.setJob(sample);
    shoot(&job, QStringLiteral("job"));
    job.hide();

    // The characteristic of a rising, a falling and a clipped scaling.
    using zor::config::ContactMode;
    const Shown shown[] = {
        {"rising", 1, "4", "0", "20", "1000", "12", 2, false, ContactMode::Norm, "800", "500"},
        {"falling", 4, "0", "1000", "10", "-1000", "7", 1, true, ContactMode::Inv, "200", "400"},
        {"steep", 4, "0", "0", "2", "9999", "3", 4, false, ContactMode::Norm, "5000", "4000"},
    };
    for (const Shown &s : shown) {
        showConfiguration(*w.mainWindow, s);
        w.mainWindow->Kennlinie1Click();
        QWidget *characteristic = w.mainWindow->characteristicWindow();
        characteristic->resize(characteristicDesign);
        const QString name = QStringLiteral("characteristic-") + QLatin1String(s.name);
        shoot(characteristic, name);
        // Also at the smallest the window can be made, where the labels lie closest.
        characteristic->resize(characteristic->minimumSizeHint().expandedTo(characteristic->minimumSize()));
        shoot(characteristic, name + QStringLiteral("-smallest"));
    }
    w.mainWindow->characteristicWindow()->hide();
    link.port().close();
    return failures == 0 ? 0 : 1;
}
