/*
 * Gives the program's windows what a screen reader needs: accessible names, descriptions and label
 * buddies taken from phrase tables and the main window's help texts, plus a Qt accessibility
 * factory with roles of its own. Every naming goes through apply, which finds each control by
 * object name in the window itself, writes only values that changed, and ties a label to the
 * control. The main window is named again on each languageApplied or recordChanged signal, the
 * designed dialogs on each Show event, and the added windows whenever they call nameControls. Each
 * entry point first calls installAccessibleRoles, so the factory is in place before interfaces are
 * asked for.
 */
#include "gui/AccessibleNames.h"

#include "config/Contact.h"
#include "gui/CharacteristicWindow.h"
#include "gui/HistoryWindow.h"
#include "gui/MainWindow.h"
#include "gui/PortAssignmentWindow.h"
#include "gui/TransferWindow.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <initializer_list>

namespace zor::gui {

namespace {

// Each Phrase holds a German and an English text; say(phrase, language) picks one of them.
const Phrase kDigits{"Anzeige mit den Stellen des Dezimalpunkts",
                     "display with the decimal point's places"};
const Phrase kTest{"Test", "test"};
const Phrase kContact{"Kontakt %1", "contact %1"};
const Phrase kNotUsed{"nicht benutzt", "not used"};
const Phrase kMessages{"Meldungen", "messages"};
const Phrase kLogo{"Logo des Herstellers", "maker's logo"};

const Phrase kDevice{"Gerät für %1", "device for %1"};
const Phrase kTestPort{"%1 testen", "test %1"};
const Phrase kBrowseDevice{"Gerät für %1 in /dev suchen", "look for the device for %1 in /dev"};
const Phrase kTypedDevice{"Gerät für %1 eintippen", "type the device for %1"};
const Phrase kTestResults{"Testergebnisse", "test results"};

// The designed dialogs: a name in the language the dialog shows; the task dialog's follows the
// program's language.
const Phrase kHelp{"Hilfe", "help"};
const Phrase kPortChoice{"Auswahl der seriellen Schnittstelle", "choice of the serial port"};
const Phrase kTransfer{"Datenübertragung", "data transfer"};
const Phrase kProgress{"Fortschritt", "progress"};
// A marker for kDialogNames: nameDialog replaces it with the program's Language at naming time,
// instead of a fixed 0 or 1.
constexpr int kCurrentLanguage = -1;
// One row per control: window and control are object names, name is the phrase to say, language is
// 0, 1 or kCurrentLanguage. A window may have several rows, as ZORCom does.
struct DialogName
{
    const char *window, *control;
    Phrase name;
    int language;
};
// clang-format off
const DialogName kDialogNames[] = {
    {"ProgramForm", "Info", kMessages, kCurrentLanguage},
    {"ZORHelpDeu", "Memo1", kHelp, 0},
    {"ZORHelpEng", "Memo1", kHelp, 1},
    {"ComPreSelect", "Memo1", kPortChoice, 0},
    {"ZORCom", "TransferMemo", kTransfer, 0},
    {"ZORCom", "Gauge1", kProgress, 0},
};
// clang-format on

const Phrase kRecords{"Aufgaben", "tasks"};
const Phrase kComparison{"vorgefunden und hinterlassen", "as found and as left"};
const Phrase kWords{"Wörter", "words"};
const Phrase kInstruments{"Geräte", "instruments"};
const Phrase kOverdueFirst{"überfällige zuerst", "overdue first"};
const Phrase kMarked{"Unterschiede sind mit ≠ markiert", "differences are marked with ≠"};

// DP1 … DP4 by the display they give.
const char *const kPointPlaces[] = {"8,888", "88,88", "888,8", "8888,"};

// A caption as a name: without its access key, its surrounding blanks and a closing colon.
QString plain(QString text)
{
    // "&&" stands for a literal ampersand. Parking it as \x01 lets the next line drop only
    // access-key markers before it is turned back into one '&'. Example: "Save && &Quit:" becomes
    // "Save \x01 Quit:", then "Save & Quit:", then "Save & Quit".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.trimmed();
    // Only one closing colon is removed. The second trim then drops a blank that stood before it,
    // so "Range :" gives "Range".
    if (text.endsWith(u':')) text.chop(1);
    return text.trimmed();
}

// Names a control by its group, for example "Range" and "Type" give "Range: Type".
QString in(const QString &group, const QString &item)
{
    return group + QStringLiteral(": ") + item;
}

// One control: its name (none: its own text names it), its description, the label that
// names it on the screen.
struct Control
{
    // objectName is looked up with own(). An empty name leaves the control's current name alone.
    // The description is always written, so an empty one clears it. label is the object name of a
    // QLabel that becomes the control's buddy.
    const char *objectName;
    QString name;
    QString description;
    const char *label = nullptr;
};

// The control of that name in window itself, not in a window it owns.
template <class W> W *own(QWidget &window, const char *objectName)
{
    // findChildren also searches windows that this window owns; the window() check keeps only
    // controls whose top-level window is this one. The first match wins.
    for (W *w : window.findChildren<W *>(QLatin1String(objectName)))
        if (w->window() == &window) return w;
    return nullptr;
}

QString labelText(QWidget &window, const char *objectName)
{
    const QLabel *label = own<QLabel>(window, objectName);
    // A missing label gives an empty string, so names built from it lose that part.
    return label ? plain(label->text()) : QString();
}

void apply(QWidget &window, std::initializer_list<Control> controls)
{
    for (const Control &c : controls) {
        // A control that is not in this window is skipped without any error.
        QWidget *w = own<QWidget>(window, c.objectName);
        if (!w) continue;
        // Qt sends a name-change event on every setAccessibleName. Comparing first means that
        // repeated namings, on each Show or record change, leave unchanged names alone.
        if (!c.name.isEmpty() && w->accessibleName() != c.name) w->setAccessibleName(c.name);
        if (w->accessibleDescription() != c.description) w->setAccessibleDescription(c.description);
        if (c.label) {
            // With a buddy, the label's access key moves the focus to the control and Qt can
            // report the label relation.
            if (QLabel *label = own<QLabel>(window, c.label)) label->setBuddy(w);
        }
    }
}

// ---- roles --------------------------------------------------------------------------------------

// A blank item of the menu bar that only makes room: a separator, without a name to read.
class MenuSpacer : public QAccessibleInterface
{
public:
    // QPointer members turn to null when the action or the bar is deleted, which makes isValid
    // false.
    MenuSpacer(QAction *action, QMenuBar *bar) : m_action(action), m_bar(bar) {}
    bool isValid() const override { return m_action && m_bar; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        // The bar's interface is the parent, so the spacer sits inside the menu bar's accessible
        // tree.
        return QAccessible::queryAccessibleInterface(m_bar);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    // Every text kind is empty, so a reader has nothing to say for it.
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid()) return {};
        // actionGeometry is in menu-bar coordinates, while accessible rectangles are in screen
        // coordinates.
        const QRect r = m_bar->actionGeometry(m_action);
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Separator; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // Visibility follows the bar, and a vanished bar counts as invisible.
        s.invisible = !m_bar || !m_bar->isVisible();
        return s;
    }

private:
    QPointer<QAction> m_action;
    QPointer<QMenuBar> m_bar;
};

// Qt names a combo box on Linux by its value and leaves its name to a label relation, which not
// every reader follows: ours say their name (or their label's text), their value stays the value.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        // The value is always the shown text, whatever the name is.
        if (t == QAccessible::Value) return box()->currentText();
        const QString s = QAccessibleWidget::text(t);
        // The name comes from QAccessibleWidget, that is, the accessible name or the label
        // relation. Only when that is empty does the current text take its place, so an unnamed
        // box still says something.
        return t == QAccessible::Name && s.isEmpty() ? box()->currentText() : s;
    }
    // The list that drops down, and the entry of an editable box.
    int childCount() const override { return box()->lineEdit() ? 2 : 1; }
    // Index 0 is the drop-down view and index 1 the line edit of an editable box; any other index
    // gives null, matching childCount.
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    // This is the inverse of child(): -1 for null or for any object that is neither child.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child) return -1;
        if (child->object() == box()->view()) return 0;
        return box()->lineEdit() && child->object() == box()->lineEdit() ? 1 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // expanded follows whether the drop-down view is visible, and collapsed is always its
        // opposite.
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override
    {
        // Both added actions toggle the drop-down list; the base class's actions follow them.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Actions other than these two go to QAccessibleWidget. Each of the two hides the list
        // when it is open and shows it when it is closed.
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
        } else if (box()->view()->isVisible()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }

private:
    // The cast holds because the only constructor takes a QComboBox.
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

// Qt calls the factory with an object's class name, then with the names of its base classes. So
// "QComboBox" also catches subclasses that have no closer match. Returning null leaves the object
// to Qt's own factories.
QAccessibleInterface *accessibleRole(const QString &key, QObject *object)
{
    // A menu-bar action that is no separator, has no menu and has blank text is a spacer. Every
    // other action gets Qt's default.
    if (key == QLatin1String("QAction")) {
        auto *action = static_cast<QAction *>(object);
        auto *bar = qobject_cast<QMenuBar *>(action->parent());
        if (bar && !action->isSeparator() && !action->menu() && action->text().trimmed().isEmpty())
            return new MenuSpacer(action, bar);
        return nullptr;
    }
    // Other objects that are not widgets get Qt's default.
    if (!object->isWidgetType()) return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (key == QLatin1String("QComboBox")) {
        return new NamedComboBox(static_cast<QComboBox *>(widget));
    }
    // Our windows that are plain widgets: windows, not fillers.
    for (const QMetaObject *window :
         {&HistoryWindow::staticMetaObject, &CharacteristicWindow::staticMetaObject,
          &TransferWindow::staticMetaObject})
        if (key == QLatin1String(window->className()))
            return new QAccessibleWidget(widget, QAccessible::Window);
    // The characteristic is a picture, its description the picture in words.
    if (key == QLatin1String(CharacteristicView::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    // Every other class is left to Qt.
    return nullptr;
}

} // namespace

// The static's initializer runs once, so the factory is installed on the first call only.
void installAccessibleRoles()
{
    // C++ runs this lambda exactly once, even if the first calls come from several threads.
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleRole);
        return true;
    }();
    // Only silences the warning about an unused variable.
    Q_UNUSED(installed);
}

namespace {

// ---- the main window ----------------------------------------------------------------------------

void nameMainControls(MainWindow &window, const config::Record &r, int language)
{
    // text() strips access keys, blanks and a closing colon, for names. help() only trims, so help
    // texts keep their wording as descriptions.
    const auto text = [language](Text entry) { return plain(T(entry, language)); };
    const auto help = [language](Text entry) { return T(entry, language).trimmed(); };
    QWidget &w = window;
    const QString range = text(Text::RangeBoxCaption), point = text(Text::DecimalPointBoxCaption),
                  contact = text(Text::ContactBoxCaption), test = say(kTest, language);
    // ON and OFF are the same in both languages; any other contact picture is said as "not used"
    // in the current language.
    const QString contactState =
        r.contactPicture == config::ContactPicture::On    ? QStringLiteral("ON")
        : r.contactPicture == config::ContactPicture::Off ? QStringLiteral("OFF")
                                                          : say(kNotUsed, language);
    // Both scaling rows are named from these labels' current texts, so the names carry whatever
    // the labels show at naming time.
    const QString first = labelText(w, "Label3"), second = labelText(w, "Label11");
    // clang-format off
    apply(w, {
        {"RangeBox", range, help(Text::HelpDeviceType)},
        {"SelectRange", in(range, text(Text::DeviceTypeLabel)), help(Text::HelpDeviceType), "Typ"},
        {"PunktBox", point, help(Text::HelpDecimalPoint)},
        {"DP0", in(point, text(Text::NoDecimalPoint)), help(Text::HelpDecimalPoint), "ohnelabel"},
        {"DP1", in(point, QLatin1String(kPointPlaces[0])), help(Text::HelpDecimalPoint)},
        {"DP2", in(point, QLatin1String(kPointPlaces[1])), help(Text::HelpDecimalPoint)},
        {"DP3", in(point, QLatin1String(kPointPlaces[2])), help(Text::HelpDecimalPoint)},
        {"DP4", in(point, QLatin1String(kPointPlaces[3])), help(Text::HelpDecimalPoint)},
        {"Image2", say(kDigits, language), help(Text::HelpDecimalPoint)},
        {"GrenzkontaktBox", contact, {}},
        {"Grenzwertart", in(contact, text(Text::ContactTypeLabel)),
         help(config::contactModeHelp(r)), "artlabel"},
        {"RelaisOn", in(contact, labelText(w, "Label12")), help(Text::HelpContactOnWithoutPoint),
         "Label12"},
        {"RelaisOff", in(contact, labelText(w, "Label15")), help(Text::HelpContactOffWithoutPoint),
         "Label15"},
        {"Skalierbox", text(Text::ScalingBoxCaption), {}},
        {"polaritaet", in(text(Text::PolarityLabel), config::polarityCaption(r)),
         help(config::polarityHelp(r)), "anzeigelabel"},
        {"Skalin1", text(Text::InputSignal) + u' ' + first, help(Text::HelpInput1), "Label3"},
        {"Skalout1", text(Text::Display) + u' ' + first, help(Text::HelpDisplay1), "Label5"},
        {"Skalin2", text(Text::InputSignal) + u' ' + second, help(Text::HelpInput2), "Label11"},
        {"Skalout2", text(Text::Display) + u' ' + second, help(Text::HelpDisplay2), "Label6"},
        {"Panel2", text(Text::TestCaption), {}},
        {"Testin1", in(test, text(Text::InputSignal)), help(Text::HelpTestInput), "Label7"},
        {"Testout1", in(test, text(Text::Display)), help(Text::HelpTestDisplay), "Label10"},
        {"kontaktbild", in(test, say(kContact, language).arg(contactState)),
         help(Text::HelpContactState)},
        {"Mem", say(kMessages, language), help(Text::HelpMessages)},
        {"Image1", say(kLogo, language), {}},
        {"FileInfo", {}, help(Text::HelpConfigurationFile)},
        {"switchpower", {}, help(Text::HelpPowerSwitch)},
        {"switchsignal", {}, help(Text::HelpSignalSwitch)},
        {"Readbutt", {}, help(Text::HelpRead)},
        {"Skalbutt", {}, help(Text::HelpWrite)},
        {"KalParButt", {}, help(Text::HelpCalibrateAndWrite)},
    });
    // clang-format on
}

// Keeps the main window's names in the language of its captions and with its configuration.
class MainNames : public QObject
{
public:
    // Parented to the window, so it is deleted with it. record is called on each update, so the
    // names follow the current configuration.
    MainNames(MainWindow &window, std::function<const config::Record &()> record)
        : QObject(&window), m_window(window), m_record(std::move(record))
    {
        // The language is stored before updating, so later recordChanged updates use it.
        connect(&window, &MainWindow::languageApplied, this, [this](int language) {
            m_language = language;
            update();
        });
        // update() reads the record again through m_record and names every control once more.
        connect(&window, &MainWindow::recordChanged, this, &MainNames::update);
    }
    void update() { nameMainControls(m_window, m_record(), m_language); }

private:
    MainWindow &m_window;
    std::function<const config::Record &()> m_record;
    // Starts with the program's Language until the first languageApplied arrives.
    int m_language = Language;
};

} // namespace

void followAccessibleNames(MainWindow &window, std::function<const config::Record &()> record)
{
    // The MainNames object created next is owned by the window through its parent; calling update
    // at once names the window before any signal comes.
    installAccessibleRoles();
    (new MainNames(window, std::move(record)))->update();
}

// ---- the designed dialogs -----------------------------------------------------------------------

namespace {

// Only the rows whose window matches the dialog's object name apply.
void nameDialog(QWidget &dialog)
{
    const QString window = dialog.objectName();
    for (const DialogName &d : kDialogNames) {
        if (window != QLatin1String(d.window)) continue;
        // Example: for ZORHelpEng the row's language 1 gives "help", whatever the program's
        // language is. For ProgramForm, -1 becomes the Language in force at this Show.
        const int language = d.language == kCurrentLanguage ? Language : d.language;
        apply(dialog, {{d.control, say(d.name, language), {}}});
    }
    // The task dialog also gets its display named with the ReadTheDisplay text in the current
    // language and tied to the KalPan label.
    if (window == QLatin1String("ProgramForm"))
        apply(dialog, {{"Anzeige", plain(T(Text::ReadTheDisplay)), {}, "KalPan"}});
}

// Names a dialog each time it is shown: it takes the language then.
class NameOnShow : public QObject
{
public:
    using QObject::QObject;
    // Acts only on Show events of its own parent, and returns false so the event still reaches the
    // dialog.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && watched == parent())
            nameDialog(*static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

void nameWhenShown(QWidget &dialog)
{
    // The filter is a child of the dialog and is deleted with it. Naming on each Show picks up the
    // language in force at that moment.
    installAccessibleRoles();
    dialog.installEventFilter(new NameOnShow(&dialog));
}

// ---- the added windows --------------------------------------------------------------------------

void nameControls(HistoryWindow &window, int language)
{
    // Both comparison views get the same description, which says how differences are marked.
    installAccessibleRoles();
    // clang-format off
    apply(window, {
        {"RecordList", say(kRecords, language), {}},
        {"Comparison", say(kComparison, language), say(kMarked, language)},
        {"Words", say(kWords, language), say(kMarked, language)},
        {"FleetList", say(kInstruments, language), say(kOverdueFirst, language)},
    });
    // clang-format on
}

void nameControls(PortAssignmentWindow &window, int language)
{
    // Names here are built from label and group-box texts, so the window's texts must be in the
    // new language before this call.
    installAccessibleRoles();
    QWidget &w = window;
    // The found-ports list is named by its group box's title, or gets no name when the box is
    // missing.
    const QString found = [&w] {
        const QGroupBox *box = own<QGroupBox>(w, "foundBox");
        return box ? plain(box->title()) : QString();
    }();
    // Each port's four controls are named from its label's text. For example, with language 1 and
    // comLabel1 reading "COM1", device1 is named "device for COM1" and test1 "test COM1".
    const QString com[] = {labelText(w, "comLabel1"), labelText(w, "comLabel2"),
                           labelText(w, "comLabel3"), labelText(w, "comLabel4")};
    // clang-format off
    apply(w, {
        {"foundPorts", found, {}},
        {"device1", say(kDevice, language).arg(com[0]), {}, "comLabel1"},
        {"device2", say(kDevice, language).arg(com[1]), {}, "comLabel2"},
        {"device3", say(kDevice, language).arg(com[2]), {}, "comLabel3"},
        {"device4", say(kDevice, language).arg(com[3]), {}, "comLabel4"},
        {"test1", say(kTestPort, language).arg(com[0]), {}},
        {"browse1", say(kBrowseDevice, language).arg(com[0]), {}},
        {"device1Entry", say(kTypedDevice, language).arg(com[0]), {}},
        {"test2", say(kTestPort, language).arg(com[1]), {}},
        {"browse2", say(kBrowseDevice, language).arg(com[1]), {}},
        {"device2Entry", say(kTypedDevice, language).arg(com[1]), {}},
        {"test3", say(kTestPort, language).arg(com[2]), {}},
        {"browse3", say(kBrowseDevice, language).arg(com[2]), {}},
        {"device3Entry", say(kTypedDevice, language).arg(com[2]), {}},
        {"test4", say(kTestPort, language).arg(com[3]), {}},
        {"browse4", say(kBrowseDevice, language).arg(com[3]), {}},
        {"device4Entry", say(kTypedDevice, language).arg(com[3]), {}},
        {"messages", say(kTestResults, language), {}},
    });
    // clang-format on
}

} // namespace zor::gui
