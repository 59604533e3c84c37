#pragma once

// What a screen reader says: every control's accessible name and, where the main window's help
// bar has a text for it, that text as its description, in the language of the window's
// captions; labels tied to their fields. Nothing of it shows on the screen.

#include <functional>

class QWidget;
class MainWindow;
class HistoryWindow;
class PortAssignmentWindow;
namespace zor::config {
struct Record;
}

namespace zor::gui {

// Our windows that are plain widgets are windows for a reader, the characteristic a picture,
// the menu bar's blank spacers separators, and a combo box says its name, not its value. Once
// the application exists and before any window of ours; later calls do nothing.
void installAccessibleRoles();

// From now on the main window's names follow its language and the configuration it shows
// (record: the polarity, the contact mode and the test's contact are part of what they say).
void followAccessibleNames(MainWindow &window, std::function<const config::Record &()> record);

// The designed dialogs (the task dialog, the help boxes, the port dialog, the transfer window):
// their unnamed controls get names each time the dialog is shown.
void nameWhenShown(QWidget &dialog);

// The added windows' names in language (0 German, 1 English); each calls it when it takes a
// language.
void nameControls(HistoryWindow &window, int language);
void nameControls(PortAssignmentWindow &window, int language);

} // namespace zor::gui
