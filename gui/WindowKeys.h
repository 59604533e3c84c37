#pragma once

class QWidget;

namespace zor::gui {

// A dialog's keys for a window that is no dialog: Escape closes it, Enter or Return presses the
// button that has the focus. Keys a control uses itself stay with the control.
void useDialogKeys(QWidget &window);

} // namespace zor::gui
