/*
 * Declares the first-run port dialog, whose widgets are public pointers and which reports the
 * chosen port to the main window it references.
 */
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QFrame;
class QRadioButton;
class QPushButton;
class TForm1;

// First-run dialog: which serial port the interface hangs on.
class TComPreSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TComPreSelect(TForm1 &main, QWidget *parent = nullptr);

    void okbuttonClick();

    QPlainTextEdit *Memo1;
    QFrame *Panel1;
    QRadioButton *pre1, *pre2;
    QPushButton *okbutton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TForm1 &m_main;
};
