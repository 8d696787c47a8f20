#include "Intents/AppIntent.h"

AppIntent whoisIntent()
{
    return AppIntents::toolOpening(QStringLiteral("WhoisIntent"),
                                   QStringLiteral("Domain Whois Lookup"), QStringLiteral("domain"),
                                   QStringLiteral("Domain"), QStringLiteral("Domain Whois for "),
                                   QStringLiteral("whois"), QStringLiteral("query"));
}
