#pragma once

#include <QDialog>
#include <QSize>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// Body of both help boxes: a yellow read-only memo above a full-width button that closes the box.
// Its design is HelpBox.ui; what differs between the boxes comes in a Design.
class HelpBox : public QDialog
{
    Q_OBJECT

public:
    struct Design
    {
        QString caption;
        QStringList lines;
        QString buttonText;
        QSize clientSize;
        bool resizable;
        bool buttonFirst; // the button takes the focus, so Enter closes the box at once
    };

public slots:
    void EndeClick();

protected:
    HelpBox(const Design &design, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void connectSignals();

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Ende = nullptr;
    QWidget *m_firstFocus = nullptr;
};

// The English help box: a fixed dialog whose button has the focus, so Enter closes it.
class EnglishHelpBox : public HelpBox
{
    Q_OBJECT

public:
    explicit EnglishHelpBox(QWidget *parent = nullptr);
};

// The German help box: a normal resizable window.
class GermanHelpBox : public HelpBox
{
    Q_OBJECT

public:
    explicit GermanHelpBox(QWidget *parent = nullptr);
};
