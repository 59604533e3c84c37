#pragma once

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QFrame;
class QRadioButton;
class QPushButton;
class TForm1;

namespace Ui {
class TComPreSelect;
}

// First-run dialog: which serial port the interface hangs on. The form is PortDialog.ui.
class TComPreSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TComPreSelect(TForm1 &main, QWidget *parent = nullptr);
    ~TComPreSelect() override;

    void okbuttonClick();

    QPlainTextEdit *Memo1;
    QFrame *Panel1;
    QRadioButton *pre1, *pre2;
    QPushButton *okbutton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    std::unique_ptr<Ui::TComPreSelect> m_ui;
    TForm1 &m_main;
};
