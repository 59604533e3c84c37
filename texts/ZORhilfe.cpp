#include "texts/ZORhilfe.h"

#include "texts/Maker.h"

namespace {

// The design's outer size is 463 x 221 [px]; its sizable frame took 8 x 27 of that.
constexpr QSize kClientSize(455, 194);

} // namespace

TZORHelpDeu::TZORHelpDeu(QWidget *parent)
    : HelpBox({QStringLiteral("ZOR digitales Messgerät 48x24 - Hilfe"),
               {QStringLiteral("Bitte beachten sie die Kontexthilfe im unteren gelben Feld, wenn"),
                QStringLiteral("Sie mit der Maus über die Eingabefelder fahren."), QString(),
                QStringLiteral("technische Unterstützung erhalten Sie unter der email"),
                zor::kMakerSupportEmail},
               QStringLiteral("Zurück"),
               kClientSize,
               /*resizable=*/true,
               /*buttonFirst=*/false},
              parent)
{
}
