#include "Intents/AppIntent.h"

AppIntent openMarkdownEditorIntent()
{
    return AppIntents::toolOpening(QStringLiteral("OpenMarkdownEditorIntent"),
                                   QStringLiteral("Open Markdown Editor"),
                                   QStringLiteral("markdown"), QStringLiteral("Markdown"),
                                   QStringLiteral("Open Markdown Editor with "),
                                   QStringLiteral("markdown"), QStringLiteral("input"));
}
