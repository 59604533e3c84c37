/*
 * Builds the help boxes from a Design: caption, text lines, button text, client size, whether the
 * box can be resized, and whether the button comes first. The memo gets a pixel font, the lines
 * joined by newlines, and a minimum size that fits every line unwrapped. Then the box grows from
 * the design size to its layout's minimum. Each showing goes back to the top of the text and
 * focuses the first control, Enter in the memo does nothing, and the button closes. The English
 * and German boxes set object names that the accessible-name table matches.
 */
#include "gui/HelpBox.h"

#include "gui/BoxLook.h"
#include "texts/Maker.h"
#include "ui_HelpBox.h"

#include <QKeyEvent>
#include <QStyle>
#include <QtMath>

namespace {

constexpr int kMemoFontPixels = 13;

// Room for every line unwrapped, next to the vertical scroll bar that is always there.
QSize memoRoom(const QPlainTextEdit *memo, const QStringList &lines)
{
    // Example: a widest line of 300 px, frame 1, margin 4 and an average character of 7 give
    // margins 2*(1+4)+7 = 17. A scroll bar of 16 then gives a width of 333, and 5 lines at 16 px
    // give a height of 80+17 = 97.
    const QFontMetrics metrics(memo->font());
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // qCeil rounds a fractional document margin up, and one average character width is added as
    // extra room.
    const int margins = 2 * (memo->frameWidth() + qCeil(memo->document()->documentMargin())) +
                        metrics.averageCharWidth();
    const int scrollBar = memo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, memo);
    return {widest + margins + scrollBar, int(lines.size()) * metrics.lineSpacing() + margins};
}

} // namespace

HelpBox::HelpBox(const Design &design, QWidget *parent) : QDialog(parent)
{
    using namespace zor::box;
    setWindowTitle(design.caption);
    // A resizable box is a window with minimise and maximise buttons; the other kind stays a
    // dialog, and sizeToDesign fixes its size.
    if (design.resizable)
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    else
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
    Ui::HelpBox form;
    form.setupUi(this);
    Memo1 = form.Memo1;
    Ende = form.Ende;

    Memo1->setFont(pixelFont(QStringLiteral("Arial"), kMemoFontPixels));
    Memo1->setPlainText(design.lines.join(QLatin1Char('\n')));
    Memo1->setMinimumSize(memoRoom(Memo1, design.lines));
    Ende->setText(design.buttonText);

    // The focused control and the tab order set next agree on which control comes first.
    m_firstFocus = design.buttonFirst ? static_cast<QWidget *>(Ende) : Memo1;
    if (design.buttonFirst)
        setTabOrder(Ende, Memo1);
    else
        setTabOrder(Memo1, Ende);

    // The size is fixed only when the box is not resizable.
    sizeToDesign(this, design.clientSize, !design.resizable);
    connectSignals();
}

void HelpBox::connectSignals()
{
    connect(Ende, &QPushButton::clicked, this, &HelpBox::EndeClick);
}

void HelpBox::EndeClick()
{
    close();
}

void HelpBox::showEvent(QShowEvent *event)
{
    // Every opening starts like the first: top of the text, focus on the first control.
    Memo1->moveCursor(QTextCursor::Start);
    m_firstFocus->setFocus(Qt::TabFocusReason);
    QDialog::showEvent(event);
}

void HelpBox::keyPressEvent(QKeyEvent *event)
{
    // Enter in the memo stays there instead of pressing the button; only the button closes.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Return or Enter while the memo has focus is swallowed; every other key, Escape
    // included, goes on to QDialog.
    if (enter && focusWidget() == Memo1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

EnglishHelpBox::EnglishHelpBox(QWidget *parent)
    : HelpBox({QStringLiteral("ZOR digital display  -help-"),
               {QStringLiteral("see the context help at the window bottom, when moving the mouse "),
                QStringLiteral("across the screen."), QString(),
                QStringLiteral("technical support via email:"), zor::kMakerSupportEmail},
               QStringLiteral("back"),
               QSize(458, 191),
               /*resizable=*/false,
               /*buttonFirst=*/true},
              parent)
{
    // nameWhenShown's table finds this box by this object name.
    setObjectName(QStringLiteral("ZORHelpEng"));
}

// The design's outer size is 463 x 221 [px]; its sizable frame took 8 x 27 of that.
constexpr QSize kGermanClientSize(455, 194);

GermanHelpBox::GermanHelpBox(QWidget *parent)
    : HelpBox({QStringLiteral("ZOR digitales Messgerät 48x24 - Hilfe"),
               {QStringLiteral("Bitte beachten sie die Kontexthilfe im unteren gelben Feld, wenn"),
                QStringLiteral("Sie mit der Maus über die Eingabefelder fahren."), QString(),
                QStringLiteral("technische Unterstützung erhalten Sie unter der email"),
                zor::kMakerSupportEmail},
               QStringLiteral("Zurück"),
               kGermanClientSize,
               /*resizable=*/true,
               /*buttonFirst=*/false},
              parent)
{
    // The German row of the dialog-name table matches this object name.
    setObjectName(QStringLiteral("ZORHelpDeu"));
}
