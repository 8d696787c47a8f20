#include "Intents/AppIntent.h"

#include "Modules/Generators/Hasher/HasherTypes.h"

namespace {

// The common step of the digest actions: the hasher's digest of the text's UTF-8 bytes.
namespace HasherIntentRunner {

IntentResult run(const QString &text, HasherService::Algorithm algorithm)
{
    return IntentResult::success(HasherService::hash(text, algorithm));
}

IntentResult run(int fd, HasherService::Algorithm algorithm)
{
    QString error;
    std::optional<QString> digest = HasherService::hashDescriptor(fd, algorithm, &error);
    return digest ? IntentResult::success(*digest) : IntentResult::failure(error);
}

} // namespace HasherIntentRunner

AppIntent hasherIntent(QString typeName, QString title, QString summaryPrefix,
                       HasherService::Algorithm algorithm)
{
    AppIntent intent = AppIntents::textValue(
        std::move(typeName), std::move(title), std::move(summaryPrefix),
        [algorithm](const QString &text) { return HasherIntentRunner::run(text, algorithm); });
    intent.performOnDescriptor
        = [algorithm](int fd) { return HasherIntentRunner::run(fd, algorithm); };
    return intent;
}

} // namespace

QList<AppIntent> hasherIntents()
{
    using HasherService::Algorithm;
    return {
        hasherIntent(QStringLiteral("MD5HashIntent"), QStringLiteral("MD5 Hash"),
                     QStringLiteral("MD5 hash "), Algorithm::md5),
        hasherIntent(QStringLiteral("SHA1HashIntent"), QStringLiteral("SHA-1 Hash"),
                     QStringLiteral("SHA-1 hash "), Algorithm::sha1),
        hasherIntent(QStringLiteral("SHA256HashIntent"), QStringLiteral("SHA-256 Hash"),
                     QStringLiteral("SHA-256 hash "), Algorithm::sha256),
        hasherIntent(QStringLiteral("SHA512HashIntent"), QStringLiteral("SHA-512 Hash"),
                     QStringLiteral("SHA-512 hash "), Algorithm::sha512),
        hasherIntent(QStringLiteral("CRC32HashIntent"), QStringLiteral("CRC32 Hash"),
                     QStringLiteral("CRC32 hash "), Algorithm::crc32),
    };
}
