#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The two language-model vendors that count tokens remotely for the text inspector, in the
// order its tokenizer settings list them. Each carries its settings keys and the keychain
// account of its API key ("tokenizer." followed by the identifier).
class TokenProvider final
{
public:
    enum Case : quint8 { anthropic, google };
    static constexpr int caseCount = 2;

    constexpr TokenProvider() = default;
    constexpr TokenProvider(Case value) : m_case(value) { } // NOLINT: a case is a provider
    constexpr operator Case() const { return m_case; } // NOLINT: switch over providers

    [[nodiscard]] static const std::array<TokenProvider, caseCount> &allCases();
    [[nodiscard]] static std::optional<TokenProvider> fromId(const QString &id);

    // "anthropic", "google".
    [[nodiscard]] QString id() const;
    // "Claude", "Gemini".
    [[nodiscard]] QString displayName() const;
    // The account of the provider's API key among the application's keychain items.
    [[nodiscard]] QString keychainAccount() const;
    // Boolean user default; missing means off.
    [[nodiscard]] QString enabledDefaultsKey() const;
    // The chosen model's identifier; missing means none.
    [[nodiscard]] QString selectedModelDefaultsKey() const;
    // The chosen model's display name, kept by the tokenizer settings.
    [[nodiscard]] QString selectedModelNameDefaultsKey() const;

private:
    Case m_case = anthropic;
};

inline size_t qHash(TokenProvider provider, size_t seed = 0)
{
    return qHash(int(TokenProvider::Case(provider)), seed);
}
