#include "Services/TokenEncoding.h"

#include "Services/ServiceHosts.h"

#include <QStringList>

const std::array<TokenEncoding, TokenEncoding::caseCount> &TokenEncoding::allCases()
{
    static const std::array<TokenEncoding, caseCount> cases = {cl100k, o200k};
    return cases;
}

std::optional<TokenEncoding> TokenEncoding::fromId(const QString &id)
{
    for (TokenEncoding encoding : allCases()) {
        if (encoding.id() == id)
            return encoding;
    }
    return std::nullopt;
}

QString TokenEncoding::id() const
{
    return m_case == cl100k ? QStringLiteral("cl100k_base") : QStringLiteral("o200k_base");
}

QString TokenEncoding::displayName() const
{
    return m_case == cl100k ? QStringLiteral("GPT-4") : QStringLiteral("GPT-4o / GPT-5");
}

QString TokenEncoding::approximateDownloadSize() const
{
    return m_case == cl100k ? QStringLiteral("~1.7 MB") : QStringLiteral("~4 MB");
}

std::size_t TokenEncoding::vocabularySize() const
{
    return m_case == cl100k ? 100256 : 199998;
}

QString TokenEncoding::fileName() const
{
    return id() + QStringLiteral(".tiktoken");
}

QString TokenEncoding::enabledDefaultsKey() const
{
    return QStringLiteral("tokenizer.") + id() + QStringLiteral(".enabled");
}

QString TokenEncoding::pattern() const
{
    if (m_case == cl100k)
        return QStringLiteral(
            R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}{1,3}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)");
    const QStringList alternatives = {
        QStringLiteral(
            R"([^\r\n\p{L}\p{N}]?[\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]*[\p{Ll}\p{Lm}\p{Lo}\p{M}]+(?i:'s|'t|'re|'ve|'m|'ll|'d)?)"),
        QStringLiteral(
            R"([^\r\n\p{L}\p{N}]?[\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]+[\p{Ll}\p{Lm}\p{Lo}\p{M}]*(?i:'s|'t|'re|'ve|'m|'ll|'d)?)"),
        QStringLiteral(R"(\p{N}{1,3})"),
        QStringLiteral(R"( ?[^\s\p{L}\p{N}]+[\r\n/]*)"),
        QStringLiteral(R"(\s*[\r\n]+)"),
        QStringLiteral(R"(\s+(?!\S))"),
        QStringLiteral(R"(\s+)"),
    };
    return alternatives.join(QLatin1Char('|'));
}

QString TokenEncoding::remoteURL() const
{
    return ServiceHosts::encodingsStoreBaseURL() + QStringLiteral("/encodings/") + fileName();
}
