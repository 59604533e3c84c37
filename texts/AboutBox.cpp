/*
 * Builds the modal About dialog: a raised dark blue panel holding six plain-text labels over a
 * bold o.k. button. The constructor creates the widgets, lays them out and then sizes the dialog,
 * in that order, because sizing reads the finished layout's minimum size. The BoxLook helpers
 * supply the colours, pixel fonts and the fixed size. The panel and every label are Qt children of
 * the dialog, so they are deleted with it. Clicking o.k. closes the dialog, and each time it is
 * shown the button takes keyboard focus.
 */
#include "texts/AboutBox.h"

#include "texts/BoxLook.h"
#include "texts/Maker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog's client size on its design. It is fixed at this size unless the laid-out labels need
// more in either direction.
constexpr QSize kClientSize(476, 250);
constexpr int kLabelPixels = 13;
constexpr int kDatePixels = 11;

// Each label is a Qt child of the panel, so the panel owns it. Plain text format shows addresses
// and brackets literally instead of parsing them as rich text.
QLabel *panelLabel(QWidget *panel, const char *name, const QString &text, const QColor &colour,
                   int pixelSize)
{
    auto *label = new QLabel(panel);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(zor::box::pixelFont(QStringLiteral("MS Sans Serif"), pixelSize));
    zor::box::setTextColour(label, colour);
    return label;
}

} // namespace

TZOR1about::TZOR1about(QWidget *parent) : QDialog(parent)
{
    using namespace zor::box;
    setWindowTitle(QStringLiteral("ZOR info"));
    setModal(true);
    // Only a title bar, system menu and close box are set, so there is no minimise, maximise or
    // help button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setBackground(this, kButtonFace);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    setBackground(Panel1, kDarkBlue);

    Label7 = panelLabel(Panel1, "Label7", zor::kProgramFileName, kYellow, kLabelPixels);
    Label3 = panelLabel(Panel1, "Label3", QStringLiteral("Version:"), kYellow, kLabelPixels);
    Label9 = panelLabel(Panel1, "Label9", QStringLiteral("6.0"), kYellow, kLabelPixels);
    Label16 = panelLabel(Panel1, "Label16", QStringLiteral("(03/06)"), kSilver, kDatePixels);
    Label14 = panelLabel(Panel1, "Label14", zor::kMakerWebAddress, kYellow, kLabelPixels);
    Label6 =
        panelLabel(Panel1, "Label6", QStringLiteral("e-mail-support:  ") + zor::kMakerSupportEmail,
                   kSilver, kLabelPixels);

    back = new QPushButton(QStringLiteral("o.k."), this);
    back->setObjectName(QStringLiteral("back"));
    QFont bold = back->font();
    bold.setBold(true);
    back->setFont(bold);

    // The stretch pushes the smaller date label to the right edge, and AlignTop keeps it level
    // with the tops of the taller labels.
    auto *topRow = new QHBoxLayout;
    topRow->setSpacing(12);
    topRow->addWidget(Label7);
    topRow->addWidget(Label3);
    topRow->addWidget(Label9);
    topRow->addStretch(1);
    topRow->addWidget(Label16, 0, Qt::AlignTop);

    // Stretches above and below the two address lines centre them vertically in whatever height
    // the panel gets.
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(16, 12, 16, 16);
    panelLayout->addLayout(topRow);
    panelLayout->addStretch(1);
    panelLayout->addWidget(Label14, 0, Qt::AlignHCenter);
    panelLayout->addSpacing(12);
    panelLayout->addWidget(Label6, 0, Qt::AlignHCenter);
    panelLayout->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Panel1, 1);
    layout->addWidget(back);

    // This must follow setting the layout, because sizeToDesign reads this->layout() to find the
    // minimum size.
    sizeToDesign(this, kClientSize, true);
    connectSignals();
}

void TZOR1about::connectSignals()
{
    connect(back, &QPushButton::clicked, this, &TZOR1about::backClick);
}

void TZOR1about::backClick()
{
    close();
}

void TZOR1about::showEvent(QShowEvent *event)
{
    // Focus is set on every show, so the keyboard acts on o.k. straight away, even when the dialog
    // is reopened.
    back->setFocus(Qt::TabFocusReason);
    QDialog::showEvent(event);
}
