#include "gui/PlainText.h"

#include <QLabel>
#include <QTextDocument>

void setPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString plainToolTip(const QString &text)
{
    // A tooltip has no format of its own: one that would be taken for HTML is given as HTML
    // that shows the text, its line breaks and blanks kept.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}
