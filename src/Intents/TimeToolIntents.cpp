#include "Intents/AppIntent.h"

AppIntent openTimeInspectorIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenTimeInspectorIntent"),
                                   QStringLiteral("Open Time Inspector"), QStringLiteral("input"),
                                   QStringLiteral("Timestamp or Date"),
                                   QStringLiteral("Open Time Inspector with "),
                                   QStringLiteral("time-inspector"), QStringLiteral("input"));
}
