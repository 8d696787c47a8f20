#include "Intents/AppIntent.h"

AppIntent openIPLocationIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenIPLocationIntent"),
                                   QStringLiteral("IP Location Lookup"), QStringLiteral("address"),
                                   QStringLiteral("IP Address"), QStringLiteral("IP Location for "),
                                   QStringLiteral("ip-location"), QStringLiteral("address"));
}
