/*
 * Shows the scaling characteristic in a window of its own. CharacteristicView keeps a
 * characteristic and a language, paints through plot::paintCharacteristic, and renews its
 * accessible name and description whenever either changes. CharacteristicWindow owns the designed
 * form, feeds the view from a record through config::characteristicOf, sets its texts for a
 * language, and saves the picture as PNG or SVG in a folder remembered in the user settings. Save
 * clicks run inside zor::guarded.
 */
#include "gui/CharacteristicWindow.h"

#include "plot/CharacteristicLegend.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/UserSettings.h"
#include "texts/Phrase.h"
#include "texts/TextTable.h"
#include "gui/WindowKeys.h"
#include "gui/WindowPlacement.h"
#include "ui_CharacteristicWindow.h"

#include <QFileInfo>
#include <QPainter>

namespace zor::gui {

namespace {

const Phrase kSavePng{"Als PNG speichern …", "save as PNG …"};
const Phrase kSaveSvg{"Als SVG speichern …", "save as SVG …"};
const Phrase kClose{"Schließen", "close"};
const Phrase kPngFiles{"PNG-Bild  *.png", "PNG picture  *.png"};
const Phrase kSvgFiles{"SVG-Grafik  *.svg", "SVG drawing  *.svg"};

const QString kExportFolderKey = QStringLiteral("characteristic/exportFolder");

} // namespace

CharacteristicView::CharacteristicView(QWidget *parent) : QWidget(parent)
{
    // With this attribute Qt does not clear the background before painting, so paintEvent has to
    // cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Both setters describe and repaint, so the reader's text and the picture stay alike.
void CharacteristicView::setCharacteristic(const config::Characteristic &c)
{
    m_c = c;
    describe();
    update();
}

void CharacteristicView::setLanguage(int language)
{
    m_language = language;
    describe();
    update();
}

void CharacteristicView::describe()
{
    setAccessibleName(say(plot::kCharacteristicTitle, m_language));
    setAccessibleDescription(plot::describeCharacteristic(m_c, m_language));
}

void CharacteristicView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    plot::paintCharacteristic(p, rect(), m_c, m_language, font());
}

CharacteristicWindow::CharacteristicWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::CharacteristicWindow>())
{
    m_ui->setupUi(this);
    // Opening it leaves the keyboard with the main window, where the editing goes on.
    setAttribute(Qt::WA_ShowWithoutActivating);
    connectHandlers();
    useDialogKeys(*this);
    // The window starts in the program's Language; setLanguage changes it later.
    setLanguage(zor::Language);
}

CharacteristicWindow::~CharacteristicWindow() = default;

void CharacteristicWindow::connectHandlers()
{
    const Ui::CharacteristicWindow &ui = *m_ui;
    // Each save handler runs inside zor::guarded; the close button calls QWidget::close directly.
    auto on = [this](QPushButton *button, void (CharacteristicWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { zor::guarded([this, handler] { (this->*handler)(); }); });
    };
    on(ui.savePng, &CharacteristicWindow::savePngClick);
    on(ui.saveSvg, &CharacteristicWindow::saveSvgClick);
    connect(ui.closeButton, &QPushButton::clicked, this, &QWidget::close);
}

int CharacteristicWindow::language() const
{
    // The language and the characteristic are read back from the view, which holds the only copy.
    return m_ui->plot->language();
}

const config::Characteristic &CharacteristicWindow::characteristic() const
{
    return m_ui->plot->characteristic();
}

void CharacteristicWindow::showRecord(const config::Record &r)
{
    m_ui->plot->setCharacteristic(config::characteristicOf(r));
}

void CharacteristicWindow::setLanguage(int language)
{
    setWindowTitle(say(plot::kCharacteristicTitle, language));
    m_ui->savePng->setText(say(kSavePng, language));
    m_ui->saveSvg->setText(say(kSaveSvg, language));
    m_ui->closeButton->setText(say(kClose, language));
    m_ui->plot->setLanguage(language);
}

void CharacteristicWindow::showBeside(const QWidget &main)
{
    // The window is placed only while it is hidden, so a shown window keeps its position and is
    // only raised.
    if (!isVisible()) placeBeside(*this, main);
    show();
    raise();
}

void CharacteristicWindow::savePngClick() { exportAs(plot::PictureFormat::Png); }

void CharacteristicWindow::saveSvgClick() { exportAs(plot::PictureFormat::Svg); }

void CharacteristicWindow::exportAs(plot::PictureFormat format)
{
    const bool png = format == plot::PictureFormat::Png;
    const QString suffix = png ? QStringLiteral("png") : QStringLiteral("svg");
    const Desktop::FileFilter filter{say(png ? kPngFiles : kSvgFiles, language()),
                                     QStringLiteral("*.") + suffix};
    const QString folder = userSettings()->value(kExportFolderKey).toString();
    const QString name = say(plot::kCharacteristicTitle, language()) + u'.' + suffix;
    // The suggested file name is the title in the current language plus the suffix, inside the
    // remembered folder when one is stored. An empty result means the dialog was cancelled.
    auto path = desktop().saveFileName({filter}, suffix, folder.isEmpty() ? name : folder + u'/' + name);
    if (!path) return;
    // The button names the format: another suffix is kept and this one added.
    if (plot::pictureFormatOf(*path) != format) *path += u'.' + suffix;
    // The question is asked for the final path, after a suffix may have been added. Any answer
    // other than Yes, Cancel included, stops before anything is written.
    if (QFileInfo::exists(*path) && desktop().askYesNoCancel(FormatText(Text::OverwriteQuestion, *path)) !=
                                        Desktop::Answer::Yes)
        return;
    plot::exportCharacteristic(characteristic(), *path, language());
    // The folder is remembered only once exportCharacteristic has returned.
    userSettings()->setValue(kExportFolderKey, QFileInfo(*path).absolutePath());
}

} // namespace zor::gui
