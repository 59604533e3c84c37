/*
 * The window shows a TransferCycle's progress and drives the cycle by its own showing and closing.
 * The constructor installs status, progress and close callbacks on the shared cycle, and a
 * non-spontaneous show begins the cycle. Closing the window, whether the cycle or the user closes
 * it, reports windowClosed to the cycle. The destructor clears the callbacks so the cycle cannot
 * call into a destroyed window.
 */
#include "gui/TransferWindow.h"

#include "link/TransferCycle.h"
#include "ui_TransferWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>

namespace zor::gui {

void Gauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    qDrawShadePanel(&p, rect(), palette(), true, 1);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inside, palette().color(QPalette::Base));
    // span is at least 1 so an empty range cannot divide by zero. For a range of 0 to 100 with the
    // value 40 and an inside 200 px wide, the bar is 80 px.
    const int span = std::max(1, maximum() - minimum());
    const int done = std::clamp(value() - minimum(), 0, span);
    const QRect bar(inside.topLeft(), QSize(inside.width() * done / span, inside.height()));
    p.fillRect(bar, QColor(Qt::darkBlue));
    if (!isTextVisible()) return;
    const QString label = text();
    // The label is drawn twice under different clips: white over the bar, then in the text colour
    // to the right of the bar's edge.
    p.setClipRect(bar);
    p.setPen(Qt::white);
    p.drawText(inside, Qt::AlignCenter, label);
    p.setClipRect(inside.adjusted(bar.width(), 0, 0, 0));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(inside, Qt::AlignCenter, label);
}

} // namespace zor::gui

TransferWindow::TransferWindow(zor::link::TransferCycle &cycle, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_cycle(cycle)
{
    Ui::TransferWindow ui;
    ui.setupUi(this);
    TransferMemo = ui.TransferMemo;
    Gauge1 = ui.Gauge1;
    Button11 = ui.Button11;

    // Courier New, or the system's fixed-pitch font where it is missing.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    TransferMemo->setFont(courier);

    connectCycle();
}

TransferWindow::~TransferWindow()
{
    m_cycle.onStatus = nullptr;
    m_cycle.onProgress = nullptr;
    m_cycle.onCloseWindow = nullptr;
}

void TransferWindow::connectCycle()
{
    // Each status line replaces the memo's contents, so only the latest one shows.
    m_cycle.onStatus = [this](const QString &line) {
        TransferMemo->clear();
        TransferMemo->appendPlainText(line);
    };
    m_cycle.onProgress = [this](int percent) { Gauge1->setValue(percent); };
    // This close runs closeEvent and so reaches windowClosed, even when the cycle itself asked for
    // the close.
    m_cycle.onCloseWindow = [this] { close(); };
}

void TransferWindow::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != this) {
            // create() makes the native window so that windowHandle() exists before the transient
            // parent is set; this happens only when a hidden window is being shown.
            create();
            windowHandle()->setTransientParent(modal->window()->windowHandle());
        }
    }
    QWidget::setVisible(visible);
}

void TransferWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from the window system does not restart the cycle; only show() does.
    if (!event->spontaneous()) FormPaint();
}

void TransferWindow::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void TransferWindow::FormPaint()
{
    QPalette memo = TransferMemo->palette();
    memo.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    TransferMemo->setPalette(memo);
    m_cycle.begin();
}

void TransferWindow::FormClose()
{
    m_cycle.windowClosed();
}
