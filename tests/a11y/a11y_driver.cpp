// The program's windows for a screen reader's test: zor-a11y-driver <language 0|1>.
// Builds the windows as the program does, in a scratch working directory with a saved state and
// a task in the history, on ports that do not exist, and shows the main window; then reads
// commands, one a line, and answers each with "ok" once the windows have settled:
//   open    the history, the characteristic and the port assignment window beside it
//   reopen  the port assignment window once more (it takes the language when it is shown)
//   dialogs the designed dialogs instead of the added windows: the task dialog, both help
//           boxes, the About box and the first-run port dialog (the transfer window starts a
//           transfer when shown)
//   quit
#include "gui/AboutBox.h"
#include "gui/HelpBox.h"
#include "gui/MainWindow.h"
#include "gui/PortDialog.h"
#include "gui/ProgramStart.h"
#include "gui/TaskDialog.h"
#include "history/HistoryStore.h"
#include "link/Link.h"
#include "link/PortAssignments.h"
#include "link/QSerialPortBackend.h"
#include "platform/QtScheduler.h"
#include "tests/support/SampleRecord.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace {

QByteArray initFile(int language)
{
    QByteArray out =
        "4824-1\r\nV6.0\r\nCOM1\r\n2\r\n1\r\n    4\r\n    0\r\n   20\r\n 1000\r\n   12\r\n"
        "device on\r\nsignal on\r\n  800\r\n  700\r\ngwnorm\r\n+ / -\r\n";
    return out + QByteArray::number(language) + "\r\n\r\n\r\n\r\n";
}

void answer(const char *line)
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // No port this program might open exists.
    for (int n = 1; n <= 4; ++n)
        qputenv(zor::link::environmentName(n).constData(),
                QFile::encodeName(QStringLiteral("/nonexistent/") + zor::link::comName(n)));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zor48x24"));
    const int language = argc > 1 ? QByteArray(argv[1]).toInt() : 0;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    zor::history::HistoryStore().add(zor::test::sampleRecord());
    QFile init(QStringLiteral("initdig.txt"));
    if (!init.open(QIODevice::WriteOnly) || init.write(initFile(language)) < 0) return 1;
    init.close();

    zor::QtScheduler scheduler;
    zor::link::Link link(scheduler, std::make_unique<zor::link::QSerialPortBackend>(scheduler));
    ProgramWindows windows(scheduler, link);
    MainWindow &main = *windows.mainWindow;
    main.show();
    main.activateWindow();

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        const QByteArray command = QByteArray(line, n > 0 ? int(n) : 0).trimmed();
        QDialog *assignment = main.findChild<QDialog *>(QStringLiteral("PortAssignmentWindow"));
        if (n <= 0 || command == "quit") {
            QCoreApplication::quit();
            return;
        }
        if (command == "open") {
            main.findChild<QAction *>(QStringLiteral("MenueVerlauf"))->trigger();
            main.findChild<QAction *>(QStringLiteral("Kennlinie1"))->trigger();
            assignment->show();
        } else if (command == "dialogs") {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window != &main) window->hide();
            for (QWidget *dialog : std::initializer_list<QWidget *>{
                     windows.taskDialog.get(), windows.germanHelp.get(), windows.englishHelp.get(),
                     windows.about.get(), windows.portDialog.get()})
                dialog->show();
        } else if (command == "reopen") {
            assignment->hide();
            assignment->show();
        }
        answer("ok");
    });
    answer("ready");
    const int rc = app.exec();
    link.port().close();
    return rc;
}
