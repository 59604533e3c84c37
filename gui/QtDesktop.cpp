#include "gui/QtDesktop.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace zor {

namespace {

QStringList nameFilters(const QList<Desktop::FileFilter> &filters)
{
    QStringList out;
    for (const auto &f : filters)
        out << QStringLiteral("%1 (%2)").arg(f.description, f.pattern);
    return out;
}

// The window that asked is in front again once its dialog has closed.
struct BackInFront
{
    QWidget *owner;
    ~BackInFront()
    {
        if (!owner || !owner->isVisible()) return;
        owner->raise();
        owner->activateWindow();
    }
};

std::optional<QString> runDialog(QWidget *parent, QFileDialog::AcceptMode mode,
                                 const QList<Desktop::FileFilter> &filters,
                                 const QString &defaultSuffix, const QString &initialName)
{
    const BackInFront front{parent};
    QFileDialog dlg(parent);
    configureFileDialog(dlg, mode, filters, defaultSuffix, initialName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

} // namespace

void configureFileDialog(QFileDialog &dlg, QFileDialog::AcceptMode mode,
                         const QList<Desktop::FileFilter> &filters, const QString &defaultSuffix,
                         const QString &initialName)
{
    dlg.setAcceptMode(mode);
    // Neither dialog insists on an existing file; the load reports a missing one itself.
    dlg.setFileMode(QFileDialog::AnyFile);
    // The program asks its own overwrite question.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Qt's own dialog, whose filter list shows each description as it stands: the dialog would
    // add the pattern a second time and fold the double blank of "48x24 files  *.dig".
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setNameFilters(nameFilters(filters));
    if (auto *shown = dlg.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < shown->count() && i < filters.size(); ++i)
            shown->setItemText(i, filters[i].description);
    }
    dlg.setDefaultSuffix(defaultSuffix);
    if (!initialName.isEmpty())
        dlg.selectFile(initialName);
}

void QtDesktop::beep() { QApplication::beep(); }

QWidget *QtDesktop::dialogOwner()
{
    // Between a dialog closing and its owner being active again (the window manager's doing) no
    // window is active: a second dialog of the same handler belongs to the same window.
    if (QWidget *active = QApplication::activeWindow()) m_asking = active;
    if (!m_asking || !m_asking->isVisible()) m_asking = m_parent;
    return m_asking;
}

void QtDesktop::errorBox(const QString &message)
{
    QMessageBox::critical(m_parent, m_parent ? m_parent->windowTitle() : QApplication::applicationName(), message);
}

Desktop::Answer QtDesktop::askYesNoCancel(const QString &text)
{
    const BackInFront front{dialogOwner()};
    const auto b = QMessageBox::question(front.owner, m_parent ? m_parent->windowTitle() : QApplication::applicationName(), text,
                                         QMessageBox::Yes | QMessageBox::No |
                                             QMessageBox::Cancel,
                                         QMessageBox::Yes);
    if (b == QMessageBox::Yes)
        return Answer::Yes;
    return b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

std::optional<QString> QtDesktop::openFileName(const QList<FileFilter> &filters,
                                               const QString &defaultSuffix,
                                               const QString &initialName)
{
    return runDialog(dialogOwner(), QFileDialog::AcceptOpen, filters, defaultSuffix, initialName);
}

std::optional<QString> QtDesktop::saveFileName(const QList<FileFilter> &filters,
                                               const QString &defaultSuffix,
                                               const QString &initialName)
{
    return runDialog(dialogOwner(), QFileDialog::AcceptSave, filters, defaultSuffix, initialName);
}

void QtDesktop::openUrl(const QString &url) { QDesktopServices::openUrl(QUrl(url)); }

} // namespace zor
