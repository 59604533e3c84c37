// The help bar explains the element under the mouse and the field that takes the focus.
#include "tests/gui/MainWindowFixture.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

void moveOver(QWidget *w)
{
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

class HelpBarTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        start();
    }
    QString bar() const { return form()->helpText(); }
};

TEST_F(HelpBarTest, MouseMovesShowTheElementsText)
{
    EXPECT_EQ(bar(), QString()); // empty until something sets it
    const std::pair<const char *, QString> cases[] = {
        {"Skalin1", QStringLiteral(" hier einen analogen Eingangswert (1) eingeben!")},
        {"RelaisOn", QStringLiteral(" digitale Anzeige(ohne Dezimalpunkt), ab welcher der Grenzkontakt einschaltet")},
        {"DP3", QStringLiteral(" Position des Dezimalpunktes festsetzen")},
        {"Typ", QStringLiteral(" Gerätetyp auswählen (maximaler analoger Eingangswert - siehe Typenschild)")},
        {"ComInfo", QStringLiteral(" momentan ausgewählte serielle Schnittstelle")},
        {"kontaktbild", QStringLiteral(" Grenzwert-Kontaktzustand (und LED-Anzeige) bei angegebenem Wert")},
        {"Grenzwertart", QStringLiteral(" Verhalten des Grenzwertkontaktes  -  Momentan: Kontakt geschlossen oberhalb der Einstellgrenze")},
        {"Label7", QString()}, // the test panel's labels empty the bar
    };
    for (const auto &[name, expected] : cases) {
        moveOver(child<QWidget>(name));
        EXPECT_EQ(bar(), expected) << name;
    }
}

TEST_F(HelpBarTest, ElementsWithoutHandlerKeepTheText)
{
    moveOver(child<QWidget>("RangeBox"));
    const QString range = bar();
    EXPECT_FALSE(range.isEmpty());
    for (const char *name : {"SelectRange", "Label8", "Label1", "Einheit1", "HelpPanel"}) {
        moveOver(child<QWidget>(name));
        EXPECT_EQ(bar(), range) << name;
    }
    // Qt's inner viewport of the memo belongs to the memo.
    moveOver(child<QPlainTextEdit>("Mem")->viewport());
    EXPECT_EQ(bar(), QStringLiteral("Anzeige von Statusmeldungen"));
}

TEST_F(HelpBarTest, FocusAndMouseGiveTheThresholdsDifferentTexts)
{
    child<QWidget>("RelaisOn")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(bar(), QStringLiteral(" digitale Anzeige, ab welcher der Grenzkontakt einschaltet"));
    moveOver(child<QWidget>("RelaisOff"));
    EXPECT_EQ(bar(), QStringLiteral(" digitale Anzeige(ohne Dezimalpunkt), ab welcher der Grenzkontakt ausschaltet"));
}

TEST_F(HelpBarTest, TheFocusComingBackWithoutTheUserEnteringAFieldKeepsTheText)
{
    auto *field = child<QWidget>("Skalin1");
    field->setFocus(Qt::TabFocusReason);
    moveOver(child<QWidget>("Readbutt"));
    const QString readButton = bar();
    ASSERT_NE(readButton, QStringLiteral(" hier einen analogen Eingangswert (1) eingeben!"));
    // The window is active again, a menu or a box has closed: the field had the focus before.
    for (Qt::FocusReason reason :
         {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent back(QEvent::FocusIn, reason);
        QApplication::sendEvent(field, &back);
        EXPECT_EQ(bar(), readButton) << int(reason);
    }
    // Entering it by the keyboard or the mouse sets the field's text.
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        moveOver(child<QWidget>("Readbutt"));
        QFocusEvent enter(QEvent::FocusIn, reason);
        QApplication::sendEvent(field, &enter);
        EXPECT_EQ(bar(), QStringLiteral(" hier einen analogen Eingangswert (1) eingeben!")) << int(reason);
    }
}

TEST_F(HelpBarTest, PolarityTextFollowsTheButtonAndTheLanguage)
{
    auto *pol = child<QToolButton>("polaritaet");
    moveOver(pol);
    EXPECT_EQ(bar(), QStringLiteral(" Anzeigebereich  -  Momentan: positive und negative Werte"));
    pol->click();
    moveOver(pol);
    EXPECT_EQ(bar(), QStringLiteral(" Anzeigebereich  -  Momentan: nur positive Werte; negative  Werte werden als 0 angezeigt!"));
    child<QAction>("MLanguage")->trigger();
    EXPECT_EQ(bar(), QStringLiteral(" Anzeigebereich  -  Momentan: nur positive Werte; negative  Werte werden als 0 angezeigt!"));
    moveOver(child<QWidget>("Skalin1"));
    EXPECT_EQ(bar(), QStringLiteral(" choose value of analog input (1)!"));
}
