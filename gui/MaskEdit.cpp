#include "gui/MaskEdit.h"

#include "config/Record.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QValidator>

namespace zor::gui {
namespace {

// Checks a typed text against the mask's positions; the text fills the rightmost ones.
class MaskValidator : public QValidator
{
public:
    MaskValidator(const QString &positions, QObject *parent)
        : QValidator(parent), m_positions(positions)
    {
    }
    State validate(QString &input, int &) const override
    {
        if (input.size() > m_positions.size())
            return Invalid;
        const qsizetype first = m_positions.size() - input.size();
        State state = Acceptable;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            const QChar kind = m_positions.at(first + i);
            if (kind == u'c' || c == u' ' || c.isDigit())
                continue;
            if (c != u'+' && c != u'-')
                return Invalid;
            // A sign where a digit belongs is a text still being typed.
            if (kind == u'9')
                state = Intermediate;
        }
        return state;
    }

private:
    QString m_positions; // one mask character per position
};

} // namespace

MaskEdit::MaskEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(10);
    setFont(f);
    setEditMask(QStringLiteral("!ccccc;1; "));
}

MaskEdit::MaskEdit(Mask mask, int positions, QWidget *parent) : MaskEdit(parent)
{
    setMask(mask, positions);
}

void MaskEdit::setMask(Mask mask, int positions)
{
    const QString body = mask == Mask::AnyChar ? QString(positions, u'c')
                                               : QString(positions - 1, u'#') + u'9';
    setEditMask(u'!' + body + QStringLiteral(";1; "));
}

void MaskEdit::setEditMask(const QString &mask)
{
    m_editMask = mask;
    QString body = mask.section(u';', 0, 0);
    if (body.startsWith(u'!'))
        body.remove(0, 1);
    m_positions = int(body.size());
    setMaxLength(m_positions);
    delete validator();
    setValidator(new MaskValidator(body, this));
    // Room for the positions and a little margin, at any font and scale.
    const int w = fontMetrics().horizontalAdvance(QString(m_positions + 1, u'8')) + 12;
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
