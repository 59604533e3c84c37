// What a screen reader is told about the main window, as Qt's accessibility hands it on: names
// that follow the language and the configuration, and the roles Qt would get wrong.
#include "tests/gui/MainWindowFixture.h"

#include "gui/CharacteristicWindow.h"

#include <QAccessible>
#include <QComboBox>
#include <QToolButton>

namespace {

// Asks Qt for the accessibility interface of the object and returns the text of the requested
// kind, the name by default. If Qt has no interface for the object, it returns a marker string
// instead, so EXPECT_EQ shows a readable mismatch rather than dereferencing null.
QString said(QObject *o, QAccessible::Text what = QAccessible::Name)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(what) : QStringLiteral("<no interface>");
}

// Returns NoRole when Qt gives no interface, so a missing interface fails every check that expects
// a real role.
QAccessible::Role role(QObject *o)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->role() : QAccessible::NoRole;
}

} // namespace

// Adds nothing of its own; it only gives TEST_F a suite name while reusing MainWindowFixture's
// writeInitFile, start and child.
class AccessibleNamesTest : public MainWindowFixture
{
};

TEST_F(AccessibleNamesTest, NamesFollowTheConfigurationAndTheLanguage)
{
    writeInitFile(sampleState("0"));
    start();
    auto *polarity = child<QToolButton>("polaritaet");
    auto *mode = child<QToolButton>("Grenzwertart");
    // The steps build on each other: each action starts from the state the one before it left. So
    // the texts expected for "in English" still carry the "+" polarity and the unused contact set
    // earlier.
    struct Step
    {
        const char *name;
        std::function<void()> action;
        const char *polarityName, *polarityDescription, *modeDescription, *contactName, *rangeName;
    };
    // The two clicks in "contact not used" move the mode from closing above the limit to
    // deactivated, which also renames the contact button.
    const Step steps[] = {
        {"at start", [] {}, "Anzeige: + / -",
         "Anzeigebereich  -  Momentan: positive und negative Werte",
         "Verhalten des Grenzwertkontaktes  -  Momentan: Kontakt geschlossen oberhalb der "
         "Einstellgrenze",
         "Test: Kontakt OFF", "Eingangsbereich: Geräte-Typ"},
        {"polarity +", [&] { polarity->click(); }, "Anzeige: +",
         "Anzeigebereich  -  Momentan: nur positive Werte; negative  Werte werden als 0 angezeigt!",
         "Verhalten des Grenzwertkontaktes  -  Momentan: Kontakt geschlossen oberhalb der "
         "Einstellgrenze",
         "Test: Kontakt OFF", "Eingangsbereich: Geräte-Typ"},
        {"contact not used", [&] { mode->click(), mode->click(); }, "Anzeige: +",
         "Anzeigebereich  -  Momentan: nur positive Werte; negative  Werte werden als 0 angezeigt!",
         "Verhalten des Grenzwertkontaktes  -  Momentan: Grenzwertkontakt deaktiviert",
         "Test: Kontakt nicht benutzt", "Eingangsbereich: Geräte-Typ"},
        {"in English", [&] { child<QAction>("MLanguage")->trigger(); }, "polarity: +",
         "displayed data range - currently: only positive values; negative values are shown as "
         "\"0\"",
         "usage of limit contact - currently: not used -> no action", "test: contact not used",
         "input range: type"},
    };
    // The combo box is looked up once, since every step checks the same widget.
    auto *range = child<QComboBox>("SelectRange");
    for (const Step &s : steps) {
        // The action runs before the checks, so the empty lambda of "at start" checks the state
        // just after start().
        s.action();
        EXPECT_EQ(said(polarity), QString::fromUtf8(s.polarityName)) << s.name;
        EXPECT_EQ(said(polarity, QAccessible::Description),
                  QString::fromUtf8(s.polarityDescription))
            << s.name;
        EXPECT_EQ(said(mode, QAccessible::Description), QString::fromUtf8(s.modeDescription))
            << s.name;
        EXPECT_EQ(said(child<QToolButton>("kontaktbild")), QString::fromUtf8(s.contactName))
            << s.name;
        // Qt names a combo box by its value; ours says what it is, and its value stays the value.
        EXPECT_EQ(said(range), QString::fromUtf8(s.rangeName)) << s.name;
        // No step touches the range, so the value stays "20 mA" in German and in English while the
        // name changes language.
        EXPECT_EQ(said(range, QAccessible::Value), QStringLiteral("20 mA")) << s.name;
    }
}

TEST_F(AccessibleNamesTest, RolesForWhatIsNoPlainWidget)
{
    writeInitFile(sampleState("0"));
    start();
    // Opens the characteristic window through the form's slot, so characteristicWindow() below
    // already exists.
    form()->Kennlinie1Click();
    zor::gui::CharacteristicWindow *characteristic = form()->characteristicWindow();
    auto *view = characteristic->findChild<zor::gui::CharacteristicView *>();
    // Each object is checked on its own, and a failure names the object through objectName.
    const std::pair<QObject *, QAccessible::Role> roles[] = {
        {child<QAction>("N3"), QAccessible::Separator},
        {child<QAction>("N4"), QAccessible::Separator},
        {characteristic, QAccessible::Window},
        {view, QAccessible::Graphic},
    };
    for (const auto &[object, expected] : roles)
        EXPECT_EQ(role(object), expected) << object->objectName().toStdString();
    // Only the opening of the view's description is pinned, namely the input range of the 0 … 20
    // mA state. The whole description is printed when it does not match.
    EXPECT_TRUE(said(view, QAccessible::Description)
                    .startsWith(QStringLiteral("Kennlinie: Eingang 0 bis 20 mA")))
        << said(view, QAccessible::Description).toStdString();
}
