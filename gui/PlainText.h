#pragma once

// User data shown as it is. Qt renders a text that looks like HTML ("<img src=…>.dig") as HTML
// in labels, tooltips and message boxes; file names, device paths, port descriptions and
// history texts go through these instead.
#include <QString>

class QLabel;

// The label shows text as plain text, whatever it looks like.
void setPlainText(QLabel *label, const QString &text);
// A tooltip that shows text as it is, also when it looks like HTML.
QString plainToolTip(const QString &text);
