#pragma once

#include <QLineEdit>

namespace zor::gui {

// A masked field as the meter's fields are typed: a fixed number of positions, right-aligned,
// unfilled positions read back as leading blanks. The leave and Enter events are signals.
class MaskEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum class Mask {
        AnyChar,     // "!ccccc;1; ": any character in every position
        SignedDigits // "!####9;1; ": digit, "+" or "-" in all but the last, a digit last
    };
    MaskEdit(Mask mask, int positions, QWidget *parent = nullptr);

    // The text with its unfilled positions as leading blanks.
    QString editText() const;
    void setEditText(const QString &text);

signals:
    // Focus moved to another control of the same window (not to a menu or another window).
    void exited();
    void enterPressed();

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int m_positions;
};

} // namespace zor::gui
