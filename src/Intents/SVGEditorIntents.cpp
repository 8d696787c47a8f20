#include "Intents/AppIntent.h"

AppIntent openSVGEditorIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenSVGEditorIntent"),
                                   QStringLiteral("Open SVG Editor"), QStringLiteral("svg"),
                                   QStringLiteral("SVG"), QStringLiteral("Open SVG Editor with "),
                                   QStringLiteral("svg"), QStringLiteral("input"));
}
