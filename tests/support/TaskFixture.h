#pragma once

// The task dialog and the transfer window, offscreen, on the virtual clock with the virtual
// meter on COM1, and a small main window stand-in.
#include "gui/MaskEdit.h"
#include "gui/TaskDialog.h"
#include "gui/TransferWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualMeterFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace zor::test {

// What the main window gives the task dialog: the task selector, the configuration, and the
// switches that decide the lines when the dialog closes.
class FakeHost
{
public:
    bool taskCalibrate = false;
    bool taskConfigure = false;
    config::Record rec = mainWindowRecord();
    RecordingEffects fx;
    int decoded = 0;
    bool switchpower = true;
    bool switchsignal = true;
    QStringList calls;                   // what the main window did as the dialog closed, in order
    std::optional<meter::Words> restore; // a restore task instead of the selector's
    bool verify = false;                 // read back after the write

    tasks::TaskRequest request()
    {
        tasks::TaskRequest r;
        r.kind = taskCalibrate && taskConfigure ? tasks::TaskKind::CalibrateAndWrite
                 : taskConfigure                ? tasks::TaskKind::Write
                                                : tasks::TaskKind::Read;
        if (restore) {
            r.kind = tasks::TaskKind::Restore;
            r.restoreWords = *restore;
        }
        r.record = &rec;
        r.effects = &fx;
        r.verifyAfterWrite = verify;
        return r;
    }
    // As the main window does: its switch timers start, ticked switches set the levels.
    void closing(link::Link &link)
    {
        calls << QStringLiteral("powerontimer") << QStringLiteral("Timer3")
              << QStringLiteral("switchpower off");
        if (switchpower) link.PowerOn = true;
        if (switchsignal) link.SignalOn = true;
    }
    void closed() { calls << QStringLiteral("Timer2") << QStringLiteral("switchsignal off"); }
};

enum class Task { Read, Write, CalibrateAndWrite };

class TaskFixture : public VirtualMeterFixture
{
protected:
    FakeDesktop desktop;
    TransferWindow transferWindow{cycle};
    FakeHost host;
    TaskDialog form{clock, link, transferWindow};
    QStringList mem; // lines for the main window's memo

    void SetUp() override
    {
        VirtualMeterFixture::SetUp();
        link.reportLine = [this](const QString &line) { mem << line; };
        link.reportSilenced = [this] { return form.dialogActive(); };
        form.setRequest([this] { return host.request(); });
        QObject::connect(&form, &TaskDialog::closing, [this] { host.closing(link); });
        QObject::connect(&form, &TaskDialog::closed, [this] { host.closed(); });
        QObject::connect(&form, &TaskDialog::recordDecoded, [this] { ++host.decoded; });
        clock.setAfterEachFire([] { QCoreApplication::processEvents(); });
    }

    void TearDown() override
    {
        transferWindow.hide();
        form.hide();
        VirtualMeterFixture::TearDown();
    }

    void open(Task task)
    {
        host.taskCalibrate = task == Task::CalibrateAndWrite;
        host.taskConfigure = task != Task::Read;
        form.show();
        QCoreApplication::processEvents();
    }

    void startTask() override { form.weiterbutton->click(); }
    // Typed into the field and taken by Enter; o.k. confirms it.
    void enterReading(const QString &text) override { typeReading(text); }
    void confirmReading() override { form.OKButton->click(); }

    void typeReading(const QString &text)
    {
        form.Anzeige->setEditText(text);
        QTest::keyClick(form.Anzeige, Qt::Key_Return);
    }

    QStringList info() const { return form.Info->toPlainText().split(u'\n'); }
    QColor infoColour() const { return form.Info->palette().color(QPalette::Base); }
    bool shown(QWidget *w) const { return w->isVisibleTo(&form); }
    QWidget *focused() const { return form.focusWidget(); }
};

inline const QColor kLime(0, 255, 0);
inline const QColor kRed(255, 0, 0);

} // namespace zor::test
