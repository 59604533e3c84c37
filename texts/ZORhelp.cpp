/*
 * Builds the English help dialog from fixed HelpBox settings: a title, the context-help hint, a
 * support email address, a "back" button and a 458 x 191 size that cannot be resized.
 */
#include "texts/ZORhelp.h"

#include "texts/Maker.h"

TZORHelpEng::TZORHelpEng(QWidget *parent)
    : HelpBox({QStringLiteral("ZOR digital display  -help-"),
               {QStringLiteral("see the context help at the window bottom, when moving the mouse "),
                QStringLiteral("across the screen."), QString(),
                QStringLiteral("technical support via email:"), zor::kMakerSupportEmail},
               QStringLiteral("back"),
               QSize(458, 191),
               /*resizable=*/false,
               /*buttonFirst=*/true},
              parent)
{
}
