#include "shell/MaskEdit.h"

#include "config/Record.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QValidator>

namespace zor::gui {
namespace {

class MaskValidator : public QValidator
{
public:
    MaskValidator(MaskEdit::Mask mask, int positions, QObject *parent)
        : QValidator(parent), m_mask(mask), m_positions(positions)
    {
    }
    State validate(QString &input, int &) const override
    {
        if (input.size() > m_positions)
            return Invalid;
        if (m_mask == MaskEdit::Mask::AnyChar)
            return Acceptable;
        for (const QChar c : input) {
            if (c != QLatin1Char(' ') && !c.isDigit() && c != QLatin1Char('+') &&
                c != QLatin1Char('-'))
                return Invalid;
        }
        // The last position takes a digit (or stays blank); a sign there is a text still
        // being typed.
        return input.isEmpty() || input.back().isDigit() || input.back() == QLatin1Char(' ')
                   ? Acceptable
                   : Intermediate;
    }

private:
    MaskEdit::Mask m_mask;
    int m_positions;
};

} // namespace

MaskEdit::MaskEdit(Mask mask, int positions, QWidget *parent)
    : QLineEdit(parent), m_positions(positions)
{
    setMaxLength(positions);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new MaskValidator(mask, positions, this));
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(10);
    setFont(f);
    // Room for the positions and a little margin, at any font and scale.
    const int w = fontMetrics().horizontalAdvance(QString(positions + 1, QLatin1Char('8'))) + 12;
    setMinimumWidth(w);
}

QString MaskEdit::editText() const { return config::padField(text(), m_positions); }

void MaskEdit::setEditText(const QString &t)
{
    // Shown right-aligned without the leading blanks, so typing needs no deleting first; they
    // come back in editText(). Texts from files or the meter may exceed the mask: shown whole.
    qsizetype lead = 0;
    while (lead < t.size() && t.at(lead) == QLatin1Char(' '))
        ++lead;
    setMaxLength(std::max<int>(m_positions, int(t.size() - lead)));
    setText(t.mid(lead));
}

void MaskEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    switch (e->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return; // another window or a menu took the focus: the field was not left
    default:
        emit exited();
    }
}

void MaskEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace zor::gui
