#include "Services/TokenProvider.h"

const std::array<TokenProvider, TokenProvider::caseCount> &TokenProvider::allCases()
{
    static const std::array<TokenProvider, caseCount> cases = {anthropic, google};
    return cases;
}

std::optional<TokenProvider> TokenProvider::fromId(const QString &id)
{
    for (TokenProvider provider : allCases()) {
        if (provider.id() == id)
            return provider;
    }
    return std::nullopt;
}

QString TokenProvider::id() const
{
    switch (m_case) {
    case anthropic:
        return QStringLiteral("anthropic");
    case google:
        return QStringLiteral("google");
    }
    return {};
}

QString TokenProvider::displayName() const
{
    switch (m_case) {
    case anthropic:
        return QStringLiteral("Claude");
    case google:
        return QStringLiteral("Gemini");
    }
    return {};
}

QString TokenProvider::keychainAccount() const
{
    return QStringLiteral("tokenizer.") + id();
}

QString TokenProvider::enabledDefaultsKey() const
{
    return keychainAccount() + QStringLiteral(".enabled");
}

QString TokenProvider::selectedModelDefaultsKey() const
{
    return keychainAccount() + QStringLiteral(".model");
}

QString TokenProvider::selectedModelNameDefaultsKey() const
{
    return keychainAccount() + QStringLiteral(".modelName");
}
