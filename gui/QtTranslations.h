#pragma once

namespace zor::gui {

// Qt's own texts (file dialogs, standard buttons, edit menus, key names) in the program's
// language: 0 German from Qt's translations (package qt6-translations-l10n), 1 English, Qt's
// own. Without the translations Qt stays English. Cheap when the language stays.
void useQtTranslations(int language);

} // namespace zor::gui
