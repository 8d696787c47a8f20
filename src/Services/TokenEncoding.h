#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The local byte-pair vocabularies the text inspector counts tokens with, in the order its
// tokenizer settings list them, and what is fixed per encoding.
class TokenEncoding final
{
public:
    enum Case : quint8 { cl100k, o200k };
    static constexpr int caseCount = 2;

    constexpr TokenEncoding() = default;
    constexpr TokenEncoding(Case value) : m_case(value) { } // NOLINT: a case is an encoding
    constexpr operator Case() const { return m_case; } // NOLINT: switch over encodings

    [[nodiscard]] static const std::array<TokenEncoding, caseCount> &allCases();
    [[nodiscard]] static std::optional<TokenEncoding> fromId(const QString &id);

    // "cl100k_base", "o200k_base": the raw value.
    [[nodiscard]] QString id() const;
    // "GPT-4", "GPT-4o / GPT-5".
    [[nodiscard]] QString displayName() const;
    // "~1.7 MB", "~4 MB".
    [[nodiscard]] QString approximateDownloadSize() const;
    // The number of entries of the encoding's vocabulary (ranks 0 to this less one).
    [[nodiscard]] std::size_t vocabularySize() const;
    // The vocabulary file's name: the raw value followed by ".tiktoken".
    [[nodiscard]] QString fileName() const;
    // "tokenizer." + raw value + ".enabled": the text inspector's Boolean switch (missing: on).
    [[nodiscard]] QString enabledDefaultsKey() const;
    // The pre-tokenisation regular expression (ICU syntax).
    [[nodiscard]] QString pattern() const;
    // The download address in the encodings store (the setting ServiceHosts::kEncodingsStoreKey
    // followed by "/encodings/" and the file name).
    [[nodiscard]] QString remoteURL() const;

private:
    Case m_case = cl100k;
};

inline size_t qHash(TokenEncoding encoding, size_t seed = 0)
{
    return qHash(int(TokenEncoding::Case(encoding)), seed);
}
