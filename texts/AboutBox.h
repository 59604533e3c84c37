#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: program name, version, date and the maker's addresses on a dark blue panel.
class TZOR1about : public QDialog
{
    Q_OBJECT

public:
    explicit TZOR1about(QWidget *parent = nullptr);

public slots:
    void backClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectSignals();

    QFrame *Panel1;
    QLabel *Label7, *Label3, *Label9, *Label16, *Label14, *Label6;
    QPushButton *back;
};
