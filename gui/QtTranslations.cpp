/*
 * Installs Qt's German translator for language 0 and removes it for any other; one static pointer
 * remembers whether it is installed.
 */
#include "gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace zor::gui {

void useQtTranslations(int language)
{
    static QPointer<QTranslator> german;
    const bool wanted = language == 0;
    // Returns at once when German is wanted and installed, or not wanted and absent.
    if (wanted == !german.isNull()) return;
    if (!wanted) {
        QCoreApplication::removeTranslator(german);
        // Deleting nulls the QPointer, so a later German request loads again.
        delete german;
        return;
    }
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load leaves Qt in English and the pointer null, so the next German request
        // tries again.
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    german = translator;
}

} // namespace zor::gui
