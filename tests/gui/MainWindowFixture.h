#pragma once

#include "config/Numbers.h"
#include "link/Link.h"
#include "sim/VirtualMeter.h"
#include "platform/VirtualClock.h"
#include "gui/MaskEdit.h"
#include "gui/ProgramStart.h"
#include "gui/MainWindow.h"
#include "tests/support/TestSupport.h"
#include "texts/TextTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenuBar>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The real windows offscreen, on a virtual clock, with the virtual meter on COM1, in an empty
// working directory.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Per-user settings (recent files, port assignments) of this test only.
        m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        zor::Language = 0;
        zor::config::setDecimalSeparator(QLatin1Char('.'));
        m_clock.setAfterEachFire([] { QCoreApplication::processEvents(); });
    }
    void TearDown() override
    {
        MainWindow::setModalRunner({});
        m_windows.reset();
        m_link.reset();
        QDir::setCurrent(m_oldCwd);
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
        zor::config::resetDecimalSeparator();
        zor::Language = 0;
    }

    // A settings file's bytes: each line ended by CR LF.
    static QByteArray settingsFile(const QStringList &lines)
    {
        QByteArray out;
        for (const QString &l : lines)
            out += l.toLatin1() + "\r\n";
        return out;
    }

    // A saved state: 20 mA, 4 … 20 mA onto 0,00 … 10,00, test input 12, contact ON from 8,00 and
    // OFF from 7,00, in language (the language line as written).
    static QByteArray sampleState(const char *language)
    {
        return "4824-1\r\nV6.0\r\nCOM1\r\n2\r\n1\r\n    4\r\n    0\r\n   20\r\n 1000\r\n   12\r\n"
               "device on\r\nsignal on\r\n  800\r\n  700\r\ngwnorm\r\n+ / -\r\n" +
               QByteArray(language) + "\r\n\r\n\r\n\r\n";
    }

    void writeInitFile(const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(QStringLiteral("initdig.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray initFile() const
    {
        QFile f(m_dir.filePath(QStringLiteral("initdig.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Creates the windows and shows the main window (its first activation).
    void start()
    {
        auto port = std::make_unique<zor::sim::VirtualMeterPort>(m_clock);
        m_port = port.get();
        startWith(std::move(port));
    }
    // The same on another port (m_port stays null).
    void startWith(std::unique_ptr<zor::link::Port> port)
    {
        m_link = std::make_unique<zor::link::Link>(m_clock, std::move(port));
        m_windows = std::make_unique<ProgramWindows>(m_clock, *m_link);
        form()->show();
        QCoreApplication::processEvents();
        form()->activateWindow();
        QCoreApplication::processEvents();
    }

    MainWindow *form() const { return m_windows->mainWindow.get(); }
    // The main window's own element (the boxes, its children too, reuse some names).
    template <class W> W *child(const char *name) const
    {
        const QLatin1String n(name);
        W *w = form()->centralWidget()->findChild<W *>(n);
        if (!w)
            w = form()->menuBar()->findChild<W *>(n);
        if (!w)
            w = form()->findChild<W *>(n, Qt::FindDirectChildrenOnly);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char *name) const
    {
        const QLatin1String n(name);
        QWidget *c = form()->centralWidget();
        if (auto *l = c->findChild<QLabel *>(n))
            return l->text();
        if (auto *e = c->findChild<zor::gui::MaskEdit *>(n))
            return e->editText();
        if (auto *b = c->findChild<QAbstractButton *>(n))
            return b->text();
        if (auto *g = c->findChild<QGroupBox *>(n))
            return g->title();
        if (auto *m = form()->menuBar()->findChild<QMenu *>(n))
            return m->menuAction()->text();
        if (auto *a = form()->menuBar()->findChild<QAction *>(n))
            return a->text();
        ADD_FAILURE() << "no element " << name;
        return {};
    }
    QStringList mem() const { return form()->memLines(); }

    // Types into a field and leaves it by the keyboard, as a user would.
    void typeAndLeave(const char *field, const QString &typed)
    {
        auto *e = child<zor::gui::MaskEdit>(field);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        QTest::keyClicks(e, typed);
        child<QWidget>("Readbutt")->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    QByteArray m_oldConfigHome;
    QString m_oldCwd;
    zor::test::FakeDesktop m_desktop;
    zor::VirtualClock m_clock;
    zor::sim::VirtualMeterPort *m_port = nullptr;
    std::unique_ptr<zor::link::Link> m_link;
    std::unique_ptr<ProgramWindows> m_windows;
};
