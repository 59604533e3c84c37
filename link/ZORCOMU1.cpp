/*
 * Builds the transfer window that mirrors a TransferCycle: a read-only status memo, a navy
 * progress bar and a disabled cancel button. The cycle drives it through three callbacks set in
 * the constructor and cleared in the destructor. A show requested by code begins the cycle, and a
 * close, including one the cycle asks for, tells the cycle through windowClosed.
 */
#include "link/ZORCOMU1.h"

#include "link/TransferCycle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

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

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: navy; }"));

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
    // The callbacks capture this, so they are cleared before the window goes away.
    m_cycle.onStatus = nullptr;
    m_cycle.onProgress = nullptr;
    m_cycle.onCloseWindow = nullptr;
}

void TZORCom::connectCycle()
{
    m_cycle.onStatus = [this](const QString &line) {
        // Each status replaces the memo's text, so only the latest line is visible.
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
            create();
            // Made transient for the active modal dialog, the window is stacked with it; create()
            // first gives the widget the native handle this needs.
            windowHandle()->setTransientParent(modal->window()->windowHandle());
        }
    }
    QWidget::setVisible(visible);
}

void TZORCom::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only non-spontaneous shows begin the cycle, so a restore by the window system does not start
    // it again.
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
