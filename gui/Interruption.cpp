#include "gui/Interruption.h"

#include "gui/MainWindow.h"
#include "gui/ProgramStart.h"
#include "gui/TaskDialog.h"
#include "link/Link.h"
#include "platform/SignalWatch.h"
#include "tasks/TaskSequence.h"
#include "tasks/TaskTexts.h"
#include "texts/Phrase.h"

#include <QTimer>

#include <cstdio>

namespace {

constexpr zor::Phrase kNotGivenBack{"Zurückschreiben gescheitert: %1", "writing back failed: %1"};

} // namespace

Interruption::Interruption(ProgramWindows &windows, zor::link::Link &link,
                           std::function<void(int code)> exit)
    : m_windows(windows), m_link(link), m_exit(std::move(exit))
{
    onLine = [](const QString &line) {
        std::fprintf(stderr, "zor48x24: %s\n", qUtf8Printable(line));
        std::fflush(stderr);
    };
    m_windows.taskDialog->sequence().addObserver(this);
}

Interruption::~Interruption()
{
    m_windows.taskDialog->sequence().removeObserver(this);
}

void Interruption::take(int signal, int)
{
    if (m_finished) return;
    zor::tasks::TaskSequence &sequence = m_windows.taskDialog->sequence();
    const QString name = zor::SignalWatch::name(signal);
    const QString why = zor::tasks::interruptedBy(name);
    if (m_signal != 0) {
        // A second signal: nothing more is sent, the give-back stops where it is.
        if (!sequence.interrupt(name)) finish();
        return;
    }
    m_signal = signal;
    if (!sequence.interrupt(name)) {
        say(why);
        finish();
        return;
    }
    const std::optional<zor::meter::Words> words = sequence.wordsToGiveBack();
    if (!words) {
        finish();
        return;
    }
    say(zor::tasks::givingBack(true));
    m_givingBack = true;
    zor::tasks::TaskRequest request;
    request.kind = zor::tasks::TaskKind::Restore;
    request.restoreWords = *words;
    m_windows.taskDialog->runTask(request);
}

void Interruption::taskEnded(bool ok, const QString &failure)
{
    if (m_givingBack) givenBackOrNot(ok, failure);
}

void Interruption::taskStopped(const QString &why)
{
    if (m_givingBack) givenBackOrNot(false, why);
}

void Interruption::taskInterrupted(const QString &why)
{
    if (m_givingBack)
        givenBackOrNot(false, why);
    else
        say(m_link.PortName + QStringLiteral(": ") + why);
}

void Interruption::givenBackOrNot(bool ok, const QString &why)
{
    m_givingBack = false;
    say(ok ? zor::tasks::givenBack() : zor::say(kNotGivenBack).arg(why));
    // The window asks no more what to do with the words: they are in the history.
    m_windows.taskDialog->sequence().forgetWordsToGiveBack();
    // The dialog ends its step before it closes.
    QTimer::singleShot(0, m_windows.mainWindow.get(), [this] { finish(); });
}

void Interruption::say(const QString &line)
{
    if (onLine) onLine(line);
}

void Interruption::finish()
{
    if (m_finished) return;
    m_finished = true;
    m_windows.taskDialog->sequence().forgetWordsToGiveBack();
    if (m_windows.taskDialog->isVisible()) m_windows.taskDialog->close();
    // After the modal dialog's loop has ended: the main window closes as at a close, which
    // writes initdig.txt and closes the port.
    MainWindow *main = m_windows.mainWindow.get();
    const int code = zor::SignalWatch::exitCode(m_signal);
    QTimer::singleShot(0, main, [main, exit = m_exit, code] {
        main->close();
        exit(code);
    });
}
