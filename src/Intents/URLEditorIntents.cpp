#include "Intents/AppIntent.h"

AppIntent openURLEditorIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenURLEditorIntent"),
                                   QStringLiteral("Open URL Editor"), QStringLiteral("url"),
                                   QStringLiteral("URL"), QStringLiteral("Open URL Editor with "),
                                   QStringLiteral("url-editor"), QStringLiteral("url"));
}
