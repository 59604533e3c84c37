#pragma once

#include <QDialog>

class QPushButton;

// The About box: program name, version, date and the maker's addresses on a dark blue panel.
// Its design is AboutBox.ui.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);

public slots:
    void backClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectSignals();

    QPushButton *back = nullptr;
};
