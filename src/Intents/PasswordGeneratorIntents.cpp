#include "Intents/AppIntent.h"

#include "Modules/Generators/PasswordGenerator/PasswordGeneratorService.h"

namespace {

template<typename T> IntentResult intentResult(const PasswordGeneratorService::Result<T> &result)
{
    if (const auto *failure = std::get_if<PasswordGeneratorService::Failure>(&result))
        return IntentResult::failure(failure->description);
    return IntentResult::success(std::get<T>(result));
}

AppIntent passwordIntent(QString typeName, QString title, std::function<IntentResult()> perform)
{
    AppIntent intent;
    intent.typeName = std::move(typeName);
    intent.title = std::move(title);
    // Without parameters the summary is the title.
    intent.parameterSummary = [title = intent.title](const QStringList &) { return title; };
    intent.perform = [perform = std::move(perform)](const QStringList &) { return perform(); };
    return intent;
}

} // namespace

QList<AppIntent> passwordGeneratorIntents()
{
    using namespace PasswordGeneratorService;
    return {
        passwordIntent(QStringLiteral("GeneratePasswordIntent"),
                       QStringLiteral("Generate Password"),
                       [] { return intentResult(regular(16, true, true, true, true)); }),
        passwordIntent(QStringLiteral("GenerateMemorablePasswordIntent"),
                       QStringLiteral("Generate Memorable Password"),
                       [] { return intentResult(memorable(7, MemorableSeparator::dash, false)); }),
    };
}
