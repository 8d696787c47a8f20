#include "Intents/AppIntent.h"

AppIntent openHTMLEditorIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenHTMLEditorIntent"),
                                   QStringLiteral("Open HTML Editor"), QStringLiteral("html"),
                                   QStringLiteral("HTML"), QStringLiteral("Open HTML Editor with "),
                                   QStringLiteral("html"), QStringLiteral("input"));
}
