/*
 * Builds the About dialog from its designed form, puts the program file name, the maker's web
 * address and the support address into three labels, and gives five labels and the date label
 * pixel fonts. It then fixes the dialog at its design size, grown to what the layout needs. The
 * back button closes it and takes the focus each time it is shown.
 */
#include "gui/AboutBox.h"

#include "gui/BoxLook.h"
#include "texts/Maker.h"
#include "ui_AboutBox.h"

namespace {

constexpr int kLabelPixels = 13;
constexpr int kDatePixels = 11;

} // namespace

AboutBox::AboutBox(QWidget *parent) : QDialog(parent)
{
    using namespace zor::box;
    // These flags give a title bar with a system menu and a close button, and no minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Ui::AboutBox form;
    form.setupUi(this);
    // The form is a local object, so the button pointer is kept for connectSignals and showEvent.
    back = form.back;

    form.Label7->setText(zor::kProgramFileName);
    form.Label14->setText(zor::kMakerWebAddress);
    form.Label6->setText(QStringLiteral("e-mail-support:  ") + zor::kMakerSupportEmail);
    const auto labelFont = [](int pixels) {
        return pixelFont(QStringLiteral("MS Sans Serif"), pixels);
    };
    for (QLabel *label : {form.Label7, form.Label3, form.Label9, form.Label14, form.Label6})
        label->setFont(labelFont(kLabelPixels));
    form.Label16->setFont(labelFont(kDatePixels));

    // size() is the size setupUi took from the design; true makes that size fixed.
    sizeToDesign(this, size(), true);
    connectSignals();
}

void AboutBox::connectSignals()
{
    connect(back, &QPushButton::clicked, this, &AboutBox::backClick);
}

void AboutBox::backClick()
{
    close();
}

void AboutBox::showEvent(QShowEvent *event)
{
    back->setFocus(Qt::TabFocusReason);
    QDialog::showEvent(event);
}
