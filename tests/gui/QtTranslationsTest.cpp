// Qt's own dialogs speak the program's language: from the start and after each switch.
#include "tests/gui/MainWindowFixture.h"

#include "gui/QtDesktop.h"
#include "gui/QtTranslations.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Holds three strings that Qt itself produces, so comparing them shows which of Qt's translations
// is installed rather than the program's own texts.
struct QtTexts
{
    QString cancel; // a message box's standard button
    QString lookIn; // the file dialog's folder label
    QString saveAs; // the save dialog's title
};

// Builds a new message box and save dialog on every call, so the strings reflect the translator
// installed at that moment and not when some earlier widget was made.
QtTexts shownQtTexts()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QFileDialog dlg;
    zor::configureFileDialog(dlg, QFileDialog::AcceptSave, {}, QString(), QString());
    // If the dialog has no child with this object name the field stays empty, so the check fails
    // on the comparison instead of dereferencing null.
    auto *lookIn = dlg.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    return {box.button(QMessageBox::Cancel)->text(), lookIn ? lookIn->text() : QString(),
            dlg.windowTitle()};
}

const QtTexts kGerman{QStringLiteral("Abbrechen"), QStringLiteral("Suchen in:"),
                      QStringLiteral("Speichern unter")};
const QtTexts kEnglish{QStringLiteral("Cancel"), QStringLiteral("Look in:"),
                       QStringLiteral("Save As")};

void expectTexts(const QtTexts &expected, const char *when)
{
    const QtTexts shown = shownQtTexts();
    EXPECT_EQ(shown.cancel, expected.cancel) << when;
    EXPECT_EQ(shown.lookIn, expected.lookIn) << when;
    EXPECT_EQ(shown.saveAs, expected.saveAs) << when;
}

} // namespace

class QtTranslationsTest : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        zor::gui::useQtTranslations(1); // the next test starts with Qt's own English
    }
};

TEST_F(QtTranslationsTest, FollowTheStartLanguageAndEverySwitch)
{
    struct Case
    {
        const char *name;
        const char *languageLine;
        QtTexts atStart, afterSwitch;
    };
    // Each case switches twice: after the first trigger the other language is expected, after the
    // second the start language again.
    const Case cases[] = {
        {"German start", "0", kGerman, kEnglish},
        {"English start", "1", kEnglish, kGerman},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The init file is written before start() so the window takes its language from the given
        // line when it opens.
        writeInitFile(sampleState(c.languageLine));
        start();
        expectTexts(c.atStart, "at start");
        child<QAction>("MLanguage")->trigger();
        expectTexts(c.afterSwitch, "after a switch");
        child<QAction>("MLanguage")->trigger();
        expectTexts(c.atStart, "after switching back");
        // Dropping the windows and the link makes the next case start a fresh main window that
        // reads the rewritten init file.
        m_windows.reset();
        m_link.reset();
    }
}
