#include "Intents/AppIntent.h"

AppIntent openRegexTesterIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenRegexTesterIntent"),
                                   QStringLiteral("Open Regex Tester"), QStringLiteral("pattern"),
                                   QStringLiteral("Regular Expression"),
                                   QStringLiteral("Open Regex Tester with "),
                                   QStringLiteral("regex"), QStringLiteral("pattern"));
}
