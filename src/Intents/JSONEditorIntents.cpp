#include "Intents/AppIntent.h"

AppIntent openJSONEditorIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenJSONEditorIntent"),
                                   QStringLiteral("Open JSON Editor"), QStringLiteral("json"),
                                   QStringLiteral("JSON"), QStringLiteral("Open JSON Editor with "),
                                   QStringLiteral("json"), QStringLiteral("input"));
}
