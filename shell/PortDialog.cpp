/*
 * Builds the modal first-run dialog in which the user picks the serial port, 1 or 2, that the
 * programming interface is on. A read-only text on the left explains the choice, and a yellow
 * panel with two radio buttons and a confirm button sits on the right. showEvent unchecks both
 * buttons each time the dialog appears, so a choice has to be made anew. The click handler turns
 * the checked button into a port number and hands it to the main window before accepting. If
 * nothing is checked, the dialog stays open.
 */
#include "shell/PortDialog.h"

#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "shell/MainWindow.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TComPreSelect::TComPreSelect(TForm1 &main, QWidget *parent) : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("ComPreSelect"));
    setWindowTitle(QStringLiteral("ZOR digitales Messgerät 48x24"));
    resize(596, 255);
    move(4, 39);
    setModal(true);
    // The palette's Window colour gives the dialog its green background; autofill makes the widget
    // paint that colour behind its children.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(pal);
    setAutoFillBackground(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // With no focus the text is skipped by Tab, and keyboard focus stays with the radio buttons
    // and the confirm button.
    Memo1->setFocusPolicy(Qt::NoFocus);
    // Without wrapping each line stays as given, which the width measured below relies on.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mf(QStringLiteral("MS Sans Serif"));
    mf.setStyleHint(QFont::SansSerif);
    mf.setPointSize(10);
    Memo1->setFont(mf);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Text, QColor(128, 0, 0));
    Memo1->setPalette(mp);
    // One list drives both the shown text and the width measurement, so the two cannot drift
    // apart.
    const QStringList lines = {
        QStringLiteral("!!! Auswahl der seriellen Schnittstelle !!!"),
        QString(),
        QStringLiteral("Bevor Sie mit dem Programm arbeiten können, müssen Sie eine freie serielle "),
        QStringLiteral("Schnittstelle auswählen, an welche Sie das Programmierinterface "),
        QStringLiteral("angeschlossen haben."),
        QStringLiteral("Achten Sie darauf, daß auf dem ausgewählten Port kein anderes Gerät (z.B. "),
        QStringLiteral("Maus) angeschlossen ist, da dieses sonst evtl. nicht mehr korrekt arbeitet und "),
        QStringLiteral("der PC dann neu gestartet werden muß."),
        QString(),
        QStringLiteral("Beim Beenden des Programms werden alle Einstellung mit gespeichert und "),
        QStringLiteral("beim nächsten Start übernommen. "),
        QStringLiteral("Dieses Fenster erscheint danach nicht mehr!"),
    };
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    // Wide enough for the longest line at the font in use.
    int widest = 0;
    for (const QString &l : lines)
        widest = std::max(widest, Memo1->fontMetrics().horizontalAdvance(l));
    // The minimum is never below 481 × 209 px and grows with the font: a widest line of 500 px
    // gives 524, and a line spacing of 16 px gives 16 × 13 + 12 = 220 px for the twelve lines plus
    // room.
    Memo1->setMinimumSize(std::max(481, widest + 24),
                          std::max(209, Memo1->fontMetrics().lineSpacing() * 13 + 12));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setAutoFillBackground(true);
    QPalette yp = Panel1->palette();
    yp.setColor(QPalette::Window, Qt::yellow);
    Panel1->setPalette(yp);
    // Both buttons are children of Panel1, so as radio buttons they exclude each other by default.
    pre1 = new QRadioButton(QStringLiteral("COM 1"), Panel1);
    pre1->setObjectName(QStringLiteral("pre1"));
    pre2 = new QRadioButton(QStringLiteral("COM 2"), Panel1);
    pre2->setObjectName(QStringLiteral("pre2"));
    auto *pv = new QVBoxLayout(Panel1);
    // The stretches above and below centre the two buttons vertically, 16 px apart.
    pv->addStretch(1);
    pv->addWidget(pre1);
    pv->addSpacing(16);
    pv->addWidget(pre2);
    pv->addStretch(1);
    Panel1->setMinimumSize(73, 137);

    okbutton = new QPushButton(QStringLiteral("Auswahl O.K."), this);
    okbutton->setObjectName(QStringLiteral("okbutton"));
    // The button is at least 73 px wide but never narrower than its own text needs.
    okbutton->setMinimumSize(std::max(73, okbutton->sizeHint().width()), 57);

    auto *side = new QVBoxLayout;
    side->addWidget(Panel1);
    side->addStretch(1);
    side->addWidget(okbutton);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    // Stretch factor 1 gives the text all extra width; the side column keeps its minimum.
    row->addWidget(Memo1, 1);
    row->addLayout(side);

    connect(okbutton, &QPushButton::clicked, this, [this] { zor::guarded([this] { okbuttonClick(); }); });
}

void TComPreSelect::showEvent(QShowEvent *e)
{
    // Neither port is chosen when the dialog opens.
    pre1->setAutoExclusive(false);
    pre2->setAutoExclusive(false);
    // Exclusivity is off while unchecking because Qt ignores setChecked(false) on the checked
    // button of an auto-exclusive set; it is switched back on so that one pick clears the other
    // again.
    pre1->setChecked(false);
    pre2->setChecked(false);
    pre1->setAutoExclusive(true);
    pre2->setAutoExclusive(true);
    QDialog::showEvent(e);
}

void TComPreSelect::okbuttonClick()
{
    // 0 stands for no choice; pre1 and pre2 give 1 and 2.
    int port = 0;
    if (pre1->isChecked())
        port = 1;
    else if (pre2->isChecked())
        port = 2;
    if (port == 0) {
        // Without a choice the dialog neither closes nor reports anything.
        zor::desktop().beep();
        return;
    }
    // The choice reaches the main window before accept() closes the dialog with the Accepted
    // result.
    m_main.applyFirstRunChoice(port);
    accept();
}
