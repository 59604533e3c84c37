#pragma once

#include "platform/Desktop.h"

#include <QFileDialog>
#include <QPointer>

class QWidget;

namespace zor {

// The real desktop: system beep, message boxes, file dialogs, the browser.
class QtDesktop : public Desktop
{
public:
    void setParentWindow(QWidget *w) { m_parent = w; }
    void beep() override;
    void errorBox(const QString &message) override;
    Answer askYesNoCancel(const QString &text) override;
    std::optional<QString> openFileName(const QList<FileFilter> &filters,
                                        const QString &defaultSuffix,
                                        const QString &initialName) override;
    std::optional<QString> saveFileName(const QList<FileFilter> &filters,
                                        const QString &defaultSuffix,
                                        const QString &initialName) override;
    void openUrl(const QString &url) override;

    // The question and the file dialogs open over the window that asks for them, the active one
    // (its button or menu was used), else the main window; it is in front again afterwards.
    QWidget *dialogOwner();

private:
    QWidget *m_parent = nullptr;
    QPointer<QWidget> m_asking; // the window that asked last
};

// The load and save dialogs' settings: filters shown as their descriptions, the default
// suffix, the initial file, no question before overwriting (the program asks its own).
void configureFileDialog(QFileDialog &dlg, QFileDialog::AcceptMode mode,
                         const QList<Desktop::FileFilter> &filters, const QString &defaultSuffix,
                         const QString &initialName);

} // namespace zor
