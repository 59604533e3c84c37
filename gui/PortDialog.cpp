/*
 * A first-run dialog on a fixed form: two radio buttons choose port 1 or 2. OK hands the choice to
 * MainWindow::applyFirstRunChoice and closes, or beeps and stays open when neither is checked.
 * Both buttons are unchecked at each showing.
 */
#include "gui/PortDialog.h"

#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "gui/MainWindow.h"
#include "ui_PortDialog.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The memo's lines, for sizing it to the longest at the font in use.
constexpr int kMemoLines = 12;

} // namespace

PortDialog::PortDialog(MainWindow &main, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PortDialog>()), m_main(main)
{
    m_ui->setupUi(this);
    // The form's widgets are copied to public pointers so that other code can reach them.
    Memo1 = m_ui->Memo1;
    Panel1 = m_ui->Panel1;
    pre1 = m_ui->pre1;
    pre2 = m_ui->pre2;
    okbutton = m_ui->okbutton;
    move(4, 39); // the form loader sets only the size

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(pal);
    setAutoFillBackground(true);

    QFont mf(QStringLiteral("MS Sans Serif"));
    mf.setStyleHint(QFont::SansSerif);
    mf.setPointSize(10);
    Memo1->setFont(mf);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Text, QColor(128, 0, 0));
    Memo1->setPalette(mp);
    // Wide enough for the longest line at the font in use.
    int widest = 0;
    // Each line of the memo's text is measured at the memo's own font.
    for (const QString &l : Memo1->toPlainText().split(u'\n'))
        widest = std::max(widest, Memo1->fontMetrics().horizontalAdvance(l));
    // Width is the widest line plus a margin, at least 481; height is kMemoLines + 1 line spacings
    // plus a margin, at least 209.
    Memo1->setMinimumSize(std::max(481, widest + 24),
                          std::max(209, Memo1->fontMetrics().lineSpacing() * (kMemoLines + 1) + 12));

    Panel1->setAutoFillBackground(true);
    QPalette yp = Panel1->palette();
    yp.setColor(QPalette::Window, Qt::yellow);
    Panel1->setPalette(yp);

    // The button's height is fixed at 57; its width is at least 73, or its text's width when that
    // is more.
    okbutton->setMinimumSize(std::max(73, okbutton->sizeHint().width()), 57);

    connect(okbutton, &QPushButton::clicked, this, [this] { zor::guarded([this] { okbuttonClick(); }); });
}

PortDialog::~PortDialog() = default;

void PortDialog::showEvent(QShowEvent *e)
{
    // Neither port is chosen when the dialog opens.
    pre1->setAutoExclusive(false);
    pre2->setAutoExclusive(false);
    pre1->setChecked(false);
    pre2->setChecked(false);
    pre1->setAutoExclusive(true);
    pre2->setAutoExclusive(true);
    QDialog::showEvent(e);
}

void PortDialog::okbuttonClick()
{
    // 0 means neither button is checked.
    int port = 0;
    if (pre1->isChecked())
        port = 1;
    else if (pre2->isChecked())
        port = 2;
    if (port == 0) {
        // No choice: a beep, and the dialog stays open.
        zor::desktop().beep();
        return;
    }
    // port is 1 or 2 here.
    m_main.applyFirstRunChoice(port);
    accept();
}
