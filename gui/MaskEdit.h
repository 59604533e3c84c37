#pragma once

#include <QLineEdit>

namespace zor::gui {

// A masked field as the meter's fields are typed: a fixed number of positions, right-aligned,
// unfilled positions read back as leading blanks. The leave and Enter events are signals.
// The mask is written as the fields were designed: "!ccccc;1; " (any character in five
// positions) or "!####9;1; " (digit or sign, a digit in the last position).
class MaskEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString editMask READ editMask WRITE setEditMask)

public:
    enum class Mask {
        AnyChar,     // "!ccccc;1; ": any character in every position
        SignedDigits // "!####9;1; ": digit, "+" or "-" in all but the last, a digit last
    };
    // Five positions of any character until a mask is set.
    explicit MaskEdit(QWidget *parent = nullptr);
    MaskEdit(Mask mask, int positions, QWidget *parent = nullptr);

    // The text with its unfilled positions as leading blanks.
    QString editText() const;
    void setEditText(const QString &text);

    void setMask(Mask mask, int positions);
    // 'c' any character, '#' a digit, sign or blank, '9' a digit or blank, one per position,
    // between the leading '!' and the first ';'.
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString &mask);

signals:
    // Focus moved to another control of the same window (not to a menu or another window).
    void exited();
    void enterPressed();

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString m_editMask;
    int m_positions = 0;
};

} // namespace zor::gui
