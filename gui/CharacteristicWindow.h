#pragma once

#include "config/Characteristic.h"
#include "plot/CharacteristicPicture.h"

#include <QWidget>
#include <memory>

namespace Ui {
class CharacteristicWindow;
}

namespace zor::gui {

// The characteristic's picture, drawn at the widget's size.
class CharacteristicView : public QWidget
{
    Q_OBJECT

public:
    explicit CharacteristicView(QWidget *parent = nullptr);
    void setCharacteristic(const config::Characteristic &c);
    const config::Characteristic &characteristic() const { return m_c; }
    // The language of the picture's texts: 0 German, 1 English.
    void setLanguage(int language);
    int language() const { return m_language; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // For a screen reader, which sees a picture: its title and the picture in words.
    void describe();

    config::Characteristic m_c;
    int m_language = 0;
};

// The scaling characteristic beside the main window: it follows the configuration and the
// language, and saves the picture as PNG or SVG. Its design is CharacteristicWindow.ui.
class CharacteristicWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CharacteristicWindow(QWidget *parent = nullptr);
    ~CharacteristicWindow() override;

    void showRecord(const config::Record &r);
    void setLanguage(int language);
    int language() const;
    const config::Characteristic &characteristic() const;
    // Shows the window beside main, inside the screen (WindowPlacement); raises it when it is
    // already shown.
    void showBeside(const QWidget &main);

    void savePngClick();
    void saveSvgClick();

private:
    void connectHandlers();
    void exportAs(plot::PictureFormat format);

    std::unique_ptr<Ui::CharacteristicWindow> m_ui;
};

} // namespace zor::gui
