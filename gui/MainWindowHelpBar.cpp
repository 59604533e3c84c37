// The main window's help bar: which text the element under the mouse or with the focus shows;
// and, as the same window-wide filter sees them, the drops of settings files.
#include "config/Contact.h"
#include "platform/Guard.h"
#include "gui/MainWindow.h"
#include "texts/TextTable.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMouseEvent>

using zor::T;
using zor::Text;
namespace cfg = zor::config;

void MainWindow::setupHelpMap()
{
    const Ui::MainWindow &ui = *m_ui;
    using Help = std::optional<Text>;
    auto fixed = [](Help entry) { return [entry] { return entry; }; };
    const auto empty = fixed(std::nullopt);
    // The background and these elements empty the bar.
    for (QObject *o : std::initializer_list<QObject *>{centralWidget(), ui.Panel2, ui.Label7, ui.Label9,
                                                        ui.Label10, ui.Image1, ui.Skalierbox,
                                                        ui.GrenzkontaktBox})
        m_helpMove.insert(o, empty);
    for (QObject *o : std::initializer_list<QObject *>{ui.RangeBox, ui.Typ})
        m_helpMove.insert(o, fixed(Text::HelpDeviceType));
    for (QObject *o : std::initializer_list<QObject *>{ui.PunktBox, ui.Image2, ui.digits})
        m_helpMove.insert(o, fixed(Text::HelpDecimalPoint));
    for (QRadioButton *b : m_dp)
        m_helpMove.insert(b, fixed(Text::HelpDecimalPoint));
    // clang-format off
    const std::pair<QObject *, Text> moves[] = {
        {ui.Skalin1, Text::HelpInput1},
        {ui.Skalin2, Text::HelpInput2},
        {ui.Skalout1, Text::HelpDisplay1},
        {ui.Skalout2, Text::HelpDisplay2},
        {ui.Mem, Text::HelpMessages},
        {ui.Testin1, Text::HelpTestInput},
        {ui.Testout1, Text::HelpTestDisplay},
        {ui.FileInfo, Text::HelpConfigurationFile},
        {ui.ComInfo, Text::HelpPortPanel},
        {ui.Readbutt, Text::HelpRead},
        {ui.Skalbutt, Text::HelpWrite},
        {ui.KalParButt, Text::HelpCalibrateAndWrite},
        {ui.switchpower, Text::HelpPowerSwitch},
        {ui.switchsignal, Text::HelpSignalSwitch},
        {ui.RelaisOn, Text::HelpContactOnWithoutPoint},
        {ui.RelaisOff, Text::HelpContactOffWithoutPoint},
        {ui.kontaktbild, Text::HelpContactState},
    };
    // clang-format on
    for (const auto &[o, entry] : moves)
        m_helpMove.insert(o, fixed(entry));
    m_helpMove.insert(ui.polaritaet, [this] { return cfg::polarityHelp(m_rec); });
    m_helpMove.insert(ui.Grenzwertart, [this] { return cfg::contactModeHelp(m_rec); });

    // clang-format off
    const std::pair<QObject *, Text> focus[] = {
        {ui.Skalin1, Text::HelpInput1},
        {ui.Skalin2, Text::HelpInput2},
        {ui.Skalout1, Text::HelpDisplay1},
        {ui.Skalout2, Text::HelpDisplay2},
        {ui.Testin1, Text::HelpTestInput},
        {ui.RelaisOn, Text::HelpContactOn},
        {ui.RelaisOff, Text::HelpContactOff},
        {ui.Readbutt, Text::HelpRead},
        {ui.Skalbutt, Text::HelpWrite},
        {ui.KalParButt, Text::HelpCalibrateAndWrite},
    };
    // clang-format on
    for (const auto &[o, entry] : focus) {
        m_helpFocus.insert(o, entry);
        o->installEventFilter(this);
    }
    // Mouse moves without a button reach only application-wide filters.
    qApp->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    // A .dig file dropped anywhere on the window loads it, also over a field, which would take
    // the file's name as text.
    const bool ours = watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this;
    if (ours && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
        auto *drag = static_cast<QDragMoveEvent *>(e);
        if (!droppedSettingsFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (ours && e->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(e);
        const QString path = droppedSettingsFile(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            zor::guarded([this, &path] { openFile(path); });
            return true;
        }
    }
    if (e->type() == QEvent::FocusIn) {
        // The focus only coming back (the window active again, a menu or box closed) is no
        // entering of the field: the bar keeps what it says.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        const bool returned = reason == Qt::ActiveWindowFocusReason ||
                              reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
        auto it = m_helpFocus.constFind(watched);
        if (it != m_helpFocus.constEnd() && !returned)
            setHelp(*it);
    } else if (e->type() == QEvent::MouseButtonDblClick && watched == m_ui->Image1) {
        zor::guarded([this] { Image1DblClick(); });
        return true;
    } else if (e->type() == QEvent::MouseButtonDblClick && watched == m_ui->ComInfo) {
        zor::guarded([this] { ComInfoDblClick(); });
    } else if (e->type() == QEvent::MouseButtonDblClick && watched == m_ui->Testout1) {
        zor::guarded([this] { Kennlinie1Click(); });
        return true;
    } else if (e->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->window() == this) {
            // Qt's inner parts (viewports, scroll bars) belong to their element.
            while (w && w != this &&
                   (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) &&
                   !m_helpMove.contains(w))
                w = w->parentWidget();
            auto it = m_helpMove.constFind(w);
            if (it != m_helpMove.constEnd())
                setHelp((*it)());
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::setHelp(std::optional<Text> entry)
{
    m_ui->HelpPanel->setText(entry ? T(*entry) : QString());
}

QString MainWindow::helpText() const { return m_ui->HelpPanel->text(); }
