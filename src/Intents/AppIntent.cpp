#include "Intents/AppIntent.h"

#include "Intents/BrindlexDeepLink.h"

QString AppIntent::commandName() const
{
    return title.toLower().split(u' ', Qt::SkipEmptyParts).join(u'-');
}

QStringList AppIntent::initialValues() const
{
    QStringList values;
    for (const IntentParameter &parameter : parameters)
        values.append(parameter.initialValue);
    return values;
}

namespace AppIntents {

QList<AppIntent> all()
{
    QList<AppIntent> intents = {
        openCronInspectorIntent(),
        openHTMLEditorIntent(),
        openIPLocationIntent(),
        openJSONEditorIntent(),
        openMarkdownEditorIntent(),
        openRegexTesterIntent(),
        openSVGEditorIntent(),
        openTextInspectorIntent(),
        openTimeInspectorIntent(),
        openURLEditorIntent(),
        whoisIntent(),
    };
    intents += dnsIntents();
    intents += encoderIntents();
    intents += hasherIntents();
    intents += passwordGeneratorIntents();
    return intents;
}

std::optional<AppIntent> find(const QString &name)
{
    for (AppIntent &intent : all()) {
        if (intent.commandName() == name || intent.typeName == name)
            return std::move(intent);
    }
    return std::nullopt;
}

AppIntent toolOpening(QString typeName, QString title, QString field, QString parameterTitle,
                      QString summaryPrefix, QString host, QString key)
{
    AppIntent intent;
    intent.typeName = std::move(typeName);
    intent.title = std::move(title);
    intent.parameters = {IntentParameter {std::move(field), std::move(parameterTitle), {}, {}}};
    intent.parameterSummary = [summaryPrefix](const QStringList &values) -> QString {
        return summaryPrefix + values.value(0);
    };
    intent.link = [host, key](const QStringList &values) {
        return BrindlexDeepLink::url(host, {{key, values.value(0)}});
    };
    return intent;
}

AppIntent textValue(QString typeName, QString title, QString summaryPrefix,
                    std::function<IntentResult(const QString &text)> perform)
{
    AppIntent intent;
    intent.typeName = std::move(typeName);
    intent.title = std::move(title);
    intent.parameters = {IntentParameter {QStringLiteral("text"), QStringLiteral("Text"), {}, {}}};
    intent.parameterSummary = [summaryPrefix](const QStringList &values) -> QString {
        return summaryPrefix + values.value(0);
    };
    intent.perform = [perform = std::move(perform)](const QStringList &values) {
        return perform(values.value(0));
    };
    return intent;
}

} // namespace AppIntents
