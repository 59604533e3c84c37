/*
 * useDialogKeys installs a filter, owned by the window and so deleted with it, that sees only the
 * key presses reaching the window itself, after its focused control has declined them. Escape
 * closes the window, and Enter or Return clicks the focused button if it is enabled. Everything
 * else passes on unchanged.
 */
#include "gui/WindowKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace zor::gui {

namespace {

// Sees the keys the window's controls left unused, on their way up to the window.
class DialogKeys : public QObject
{
public:
    explicit DialogKeys(QWidget &window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched != &m_window || e->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(e);
        // Any modifier other than the keypad flag lets the key pass, so keypad Enter still counts.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        if (key->key() == Qt::Key_Escape) {
            m_window.close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto *button = qobject_cast<QAbstractButton *>(m_window.focusWidget());
            // When the focus is not on a button, or the button is disabled, the key goes on to the
            // window's own handling.
            if (button && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

void useDialogKeys(QWidget &window)
{
    window.installEventFilter(new DialogKeys(window));
}

} // namespace zor::gui
