// Saves a picture of every window of the program, offscreen:
//   zor-window-shots <folder> [language 0|1]
// The windows are built as the program builds them, in a scratch working directory with a saved
// state, on ports that do not exist. Run with QT_SCALE_FACTOR=2 for 200 %.
#include "history/HistoryStore.h"
#include "history/HistoryWindow.h"
#include "history/ServiceReport.h"
#include "link/Link.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferWindow.h"
#include "platform/QtScheduler.h"
#include "shell/PortDialog.h"
#include "shell/ProgramStart.h"
#include "shell/MainWindow.h"
#include "tasks/TaskDialog.h"
#include "texts/TextTable.h"
#include "texts/AboutBox.h"
#include "texts/HelpBoxes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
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
    const zor::link::Words found = {7,     0,     8300,  2049,  128,   2,     3048,  2948,
                                    48879, 10000, 12000, 10000, 12000, 11000, 10900, 1};
    zor::link::Words calibrated = found;
    calibrated[0] = 65533;
    calibrated[2] = 8200;
    zor::link::Words written = {65533, 100, 8200, 1042, 0, 4, 1150, 1050,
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
    store.add(r);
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
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    recordSomeTasks();
    QFile f(QStringLiteral("initdig.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(initFile(language));
    f.close();

    zor::QtScheduler scheduler;
    zor::link::Link link(scheduler, std::make_unique<zor::link::QSerialPortBackend>(scheduler));
    ProgramWindows w(scheduler, link);
    w.form1->show();
    w.form1->activateWindow();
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
    shoot(w.form1.get(), QStringLiteral("main"));
    shoot(w.zorCom.get(), QStringLiteral("transfer"));
    w.zorCom->hide();
    shoot(w.comPreSelect.get(), QStringLiteral("portdialog"));
    w.comPreSelect->hide();
    shoot(w.programForm.get(), QStringLiteral("task"));
    w.programForm->hide();
    shoot(w.helpDeu.get(), QStringLiteral("help-de"));
    w.helpDeu->hide();
    shoot(w.helpEng.get(), QStringLiteral("help-en"));
    w.helpEng->hide();
    shoot(w.about.get(), QStringLiteral("about"));
    w.about->hide();
    w.form1->findChild<QAction *>(QStringLiteral("MenueVerlauf"))->trigger();
    if (auto *history = w.form1->findChild<HistoryWindow *>()) {
        history->choose(2); // the write cut short: differences on both sides
        shoot(history, QStringLiteral("history"));
        history->hide();
        try {
            zor::history::HistoryStore store;
            zor::history::writeReportPdf(*store.find(1), folder.filePath(QStringLiteral("report.pdf")));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "report: %s\n", e.what());
            ++failures;
        }
    } else {
        ++failures;
    }
    link.port().close();
    return failures == 0 ? 0 : 1;
}
