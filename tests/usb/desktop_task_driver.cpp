// zor-usb-desktop-task: the desktop program's windows as zor48x24 builds them, with the real
// serial port and real timers, driven through a write task and then a read task; what they
// show is printed as lines for tests/usb/guest.sh, which pulls the adapter out meanwhile:
//   PROGRESS <task> <pass> <percent>  the transfer window's gauge (pass 1 read, 2 write)
//   ENDED <task> ok|failed     the task dialog told its end
//   INFO <line>                the dialog's Info lines at that end
//   STATE <task> <facts>       Info's colour and the dialog's buttons at that end
//   MEMO <line>                the main window's message lines after the dialog closed
//   USABLE <task> <facts>      the main window after the dialog closed
//   AWAIT <device>             waiting for the device to come back before the read task
//   HANG <task>                the task did not end within the limit; the dialog was closed
// Runs in the working directory it is started in (initdig.txt there); COM1 is what that
// directory's settings and the user's assignment make it.
#include "link/Link.h"
#include "link/QSerialPortBackend.h"
#include "link/TransferCycle.h"
#include "gui/QtDesktop.h"
#include "platform/QtScheduler.h"
#include "gui/MainWindow.h"
#include "gui/ProgramStart.h"
#include "gui/TaskDialog.h"
#include "tasks/TaskObserver.h"
#include "tasks/TaskSequence.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The program's desktop, but boxes are printed and answered instead of waiting for a person.
class PrintingDesktop : public zor::QtDesktop
{
public:
    void errorBox(const QString &message) override { say(QStringLiteral("BOX ") + message); }
    Answer askYesNoCancel(const QString &text) override
    {
        say(QStringLiteral("QUESTION ") + text);
        return Answer::No;
    }
};

QString colourName(const QColor &c)
{
    if (c == QColor(0, 255, 0)) return QStringLiteral("lime");
    if (c == QColor(255, 0, 0)) return QStringLiteral("red");
    if (c == QColor(Qt::white)) return QStringLiteral("white");
    return c.name();
}

QStringList lines(const QPlainTextEdit &memo)
{
    return memo.toPlainText().split(QLatin1Char('\n'));
}

class Driver : public zor::tasks::TaskObserver
{
public:
    Driver(ProgramWindows &windows, int limitS)
        : m_windows(windows), m_dialog(*windows.taskDialog),
          m_memo(*windows.mainWindow->findChild<QPlainTextEdit *>(QStringLiteral("Mem")))
    {
        zor::link::TransferCycle &cycle = *windows.cycle;
        const auto windowStatus = cycle.onStatus;
        cycle.onStatus = [this, windowStatus](const QString &line) {
            if (windowStatus) windowStatus(line);
            if (line == QLatin1String("reset...")) {
                ++m_pass;
                m_percent = -1;
            }
        };
        const auto windowProgress = cycle.onProgress;
        cycle.onProgress = [this, windowProgress](int percent) {
            if (windowProgress) windowProgress(percent);
            if (percent == m_percent) return;
            m_percent = percent;
            say(QStringLiteral("PROGRESS %1 %2 %3").arg(m_task).arg(m_pass).arg(percent));
        };
        m_dialog.sequence().addObserver(this);
        m_limit.setSingleShot(true);
        m_limit.setInterval(limitS * 1000);
        QObject::connect(&m_limit, &QTimer::timeout, &m_dialog, [this] {
            say(QStringLiteral("HANG ") + m_task);
            m_dialog.close();
        });
    }

    // Runs the task of the main window's button through its dialog, modal until it closes.
    bool runTask(const QString &task, const char *button)
    {
        auto *b = m_windows.mainWindow->findChild<QPushButton *>(QLatin1String(button));
        if (!b) return false;
        m_task = task;
        m_pass = 0;
        QTimer::singleShot(0, &m_dialog, [this] {
            m_limit.start();
            m_dialog.weiterbutton->click();
        });
        b->click();
        m_limit.stop();
        for (const QString &line : lines(m_memo))
            say(QStringLiteral("MEMO ") + line);
        const QWidget *modal = QApplication::activeModalWidget();
        say(QStringLiteral("USABLE %1 modal=%2 enabled=%3 visible=%4")
                .arg(task, modal ? modal->objectName() : QStringLiteral("none"))
                .arg(int(m_windows.mainWindow->isEnabled()))
                .arg(int(m_windows.mainWindow->isVisible())));
        m_memo.clear();
        return true;
    }

    ~Driver() override { m_dialog.sequence().removeObserver(this); }

private:
    void taskEnded(bool ok, const QString &) override
    {
        say(QStringLiteral("ENDED %1 %2").arg(m_task, ok ? QStringLiteral("ok")
                                                          : QStringLiteral("failed")));
        for (const QString &line : lines(*m_dialog.Info))
            say(QStringLiteral("INFO ") + line);
        say(QStringLiteral("STATE %1 info=%2 nochmalbutton=%3 Fertigbutton=%4")
                .arg(m_task, colourName(m_dialog.Info->palette().color(QPalette::Base)))
                .arg(int(m_dialog.nochmalbutton->isVisible()))
                .arg(int(m_dialog.Fertigbutton->isVisible())));
        // As the user would: the ready button where it is offered, else the close box.
        QTimer::singleShot(0, &m_dialog, [this] {
            if (m_dialog.Fertigbutton->isVisible() && m_dialog.Fertigbutton->isEnabled())
                m_dialog.Fertigbutton->click();
            else
                m_dialog.close();
        });
    }

    ProgramWindows &m_windows;
    TaskDialog &m_dialog;
    QPlainTextEdit &m_memo;
    QTimer m_limit;
    QString m_task;
    int m_pass = 0;
    int m_percent = -1;
};

// Runs the event loop until path exists or limitS have passed.
bool waitForDevice(const QString &path, int limitS)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (QFileInfo::exists(path)) loop.quit();
    });
    poll.start(100);
    QTimer::singleShot(limitS * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return QFileInfo::exists(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zor48x24"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the desktop program's write task, then, once DEVICE is there again, its read task."));
    parser.addHelpOption();
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("The device to wait for before the read task."),
                                    QStringLiteral("path"));
    const QCommandLineOption limit(QStringLiteral("limit-s"),
                                   QStringLiteral("The longest a task or a wait may take [s]."),
                                   QStringLiteral("s"), QStringLiteral("60"));
    parser.addOption(device);
    parser.addOption(limit);
    parser.process(app);
    if (!parser.isSet(device)) parser.showHelp(2);
    const int limitS = parser.value(limit).toInt();

    PrintingDesktop desktop;
    zor::setDesktop(&desktop);
    zor::QtScheduler scheduler;
    zor::link::Link link(scheduler, std::make_unique<zor::link::QSerialPortBackend>(scheduler));
    int rc = 0;
    {
        ProgramWindows windows(scheduler, link);
        desktop.setParentWindow(windows.mainWindow.get());
        windows.mainWindow->show();
        windows.mainWindow->activateWindow();
        // Its first activation opens the port, as at the program's start.
        for (int i = 0; i < 50 && !windows.mainWindow->isActiveWindow(); ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        QCoreApplication::processEvents();
        Driver driver(windows, limitS);
        if (!driver.runTask(QStringLiteral("write"), "Skalbutt")) {
            rc = 1;
        } else {
            say(QStringLiteral("AWAIT ") + parser.value(device));
            if (!waitForDevice(parser.value(device), limitS))
                say(QStringLiteral("HANG device"));
            else if (!driver.runTask(QStringLiteral("read"), "Readbutt"))
                rc = 1;
        }
    }
    zor::setDesktop(nullptr);
    return rc;
}
