/*
 * A Desktop implementation whose overrides are defined elsewhere. It keeps one optional parent
 * widget, a raw pointer that starts as nullptr, is replaced by setParentWindow and is never
 * deleted by the implicit destructor.
 */
#pragma once

#include "platform/Desktop.h"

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

private:
    // Not owned: nothing here deletes it, so the widget must outlive every use of it.
    QWidget *m_parent = nullptr;
};

} // namespace zor
