/*
 * Shows a small always-on-top transfer window with one status line, a percentage gauge and a
 * disabled cancel button, and ties it to a TransferCycle. The constructor builds the widgets and
 * installs the cycle's status, progress and close callbacks, and the destructor clears them again
 * because they capture this. A show requested by code starts the cycle through FormPaint. A close,
 * including one the cycle asks for through its callback, reports back through FormClose. When it
 * is shown while another modal widget is active, the window becomes transient for that widget so
 * it stays grouped with it.
 */
#include "link/TransferWindow.h"

#include "link/TransferCycle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// A gauge as the transfer window always had: a navy bar whose percentage stays readable,
// white where it lies on the bar and in the text colour beside it.
class Gauge : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        qDrawShadePanel(&p, rect(), palette(), true, 1);
        const QRect inside = rect().adjusted(1, 1, -1, -1);
        p.fillRect(inside, palette().color(QPalette::Base));
        // max(1, …) keeps the division defined for an empty range; with range 0 … 100, value 40
        // and an inside 300 pixels wide, the bar is 120 pixels wide.
        const int span = std::max(1, maximum() - minimum());
        const int done = std::clamp(value() - minimum(), 0, span);
        const QRect bar(inside.topLeft(), QSize(inside.width() * done / span, inside.height()));
        p.fillRect(bar, QColor(Qt::darkBlue));
        if (!isTextVisible()) return;
        const QString label = text();
        // The label is drawn twice under complementary clips, white over the bar and in the text
        // colour to its right, so a character straddling the bar's edge shows both colours.
        p.setClipRect(bar);
        p.setPen(Qt::white);
        p.drawText(inside, Qt::AlignCenter, label);
        p.setClipRect(inside.adjusted(bar.width(), 0, 0, 0));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(inside, Qt::AlignCenter, label);
    }
};

} // namespace

TZORCom::TZORCom(zor::link::TransferCycle &cycle, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_cycle(cycle)
{
    setObjectName(QStringLiteral("ZORCom"));
    setWindowTitle(QStringLiteral("ZOR 48x24 - Datenübertragung"));
    setWindowModality(Qt::NonModal);

    TransferMemo = new QPlainTextEdit(this);
    TransferMemo->setObjectName(QStringLiteral("TransferMemo"));
    TransferMemo->setReadOnly(true);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    TransferMemo->setFont(courier);

    Gauge1 = new Gauge(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);

    Button11 = new QPushButton(QStringLiteral("cancel"), this);
    Button11->setObjectName(QStringLiteral("Button11"));
    Button11->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TransferMemo);
    layout->addWidget(Gauge1);
    layout->addWidget(Button11, 0, Qt::AlignHCenter);
    resize(320, 180);

    connectCycle();
}

TZORCom::~TZORCom()
{
    m_cycle.onStatus = nullptr;
    m_cycle.onProgress = nullptr;
    m_cycle.onCloseWindow = nullptr;
}

void TZORCom::connectCycle()
{
    m_cycle.onStatus = [this](const QString &line) {
        TransferMemo->clear();
        TransferMemo->appendPlainText(line);
    };
    m_cycle.onProgress = [this](int percent) { Gauge1->setValue(percent); };
    m_cycle.onCloseWindow = [this] { close(); };
}

void TZORCom::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != this) {
            // create() makes the native window first, since windowHandle() is null before that.
            create();
            windowHandle()->setTransientParent(modal->window()->windowHandle());
        }
    }
    QWidget::setVisible(visible);
}

void TZORCom::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore, and only shows
    // requested by code start the cycle.
    if (!event->spontaneous()) FormPaint();
}

void TZORCom::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void TZORCom::FormPaint()
{
    QPalette memo = TransferMemo->palette();
    memo.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    TransferMemo->setPalette(memo);
    m_cycle.begin();
}

void TZORCom::FormClose()
{
    m_cycle.windowClosed();
}
