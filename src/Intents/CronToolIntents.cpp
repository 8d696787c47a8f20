#include "Intents/AppIntent.h"

AppIntent openCronInspectorIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenCronInspectorIntent"),
                                   QStringLiteral("Open Cron Inspector"),
                                   QStringLiteral("expression"), QStringLiteral("Cron Expression"),
                                   QStringLiteral("Open Cron Inspector with "),
                                   QStringLiteral("cron-inspector"), QStringLiteral("expression"));
}
