#include "Intents/AppIntent.h"

AppIntent openTextInspectorIntent()
{
    return AppIntents::toolOpening(
        QStringLiteral("OpenTextInspectorIntent"), QStringLiteral("Open Text Inspector"),
        QStringLiteral("text"), QStringLiteral("Text"), QStringLiteral("Open Text Inspector with "),
        QStringLiteral("text-inspector"), QStringLiteral("input"));
}
