#include "Intents/AppIntent.h"

#include "Modules/Data/Encoder/EncoderTransform.h"

namespace {

// The common step of the encoding actions: the encoder's own transform, its error unchanged.
namespace EncoderIntentRunner {

IntentResult run(const QString &text, EncoderFormat format, EncoderMode mode)
{
    const EncoderTransformResult result = EncoderTransform::transform(text, format, mode);
    if (!result.succeeded())
        return IntentResult::failure(errorDescription(*result.error));
    return IntentResult::success(result.output);
}

} // namespace EncoderIntentRunner

AppIntent encoderIntent(QString typeName, QString title, QString summaryPrefix,
                        EncoderFormat format, EncoderMode mode)
{
    AppIntent intent = AppIntents::textValue(std::move(typeName), std::move(title),
                                             std::move(summaryPrefix),
                                             [format, mode](const QString &text) {
                                                 return EncoderIntentRunner::run(text, format, mode);
                                             });
    intent.performOnUtf8 = [format, mode](QByteArrayView utf8,
                                          const std::function<void(QByteArrayView)> &write)
        -> std::optional<QString> {
        const auto error = EncoderTransform::transformUtf8(utf8, format, mode, write);
        if (error)
            return errorDescription(*error);
        return std::nullopt;
    };
    return intent;
}

} // namespace

QList<AppIntent> encoderIntents()
{
    return {
        encoderIntent(QStringLiteral("Base64EncodeIntent"), QStringLiteral("Base64 Encode"),
                      QStringLiteral("Base64 encode "), EncoderFormat::base64, EncoderMode::encode),
        encoderIntent(QStringLiteral("Base64DecodeIntent"), QStringLiteral("Base64 Decode"),
                      QStringLiteral("Base64 decode "), EncoderFormat::base64, EncoderMode::decode),
        encoderIntent(QStringLiteral("URLEncodeIntent"), QStringLiteral("URL Encode"),
                      QStringLiteral("URL encode "), EncoderFormat::url, EncoderMode::encode),
        encoderIntent(QStringLiteral("URLDecodeIntent"), QStringLiteral("URL Decode"),
                      QStringLiteral("URL decode "), EncoderFormat::url, EncoderMode::decode),
        encoderIntent(QStringLiteral("HTMLEscapeIntent"), QStringLiteral("HTML Escape"),
                      QStringLiteral("HTML escape "), EncoderFormat::html, EncoderMode::encode),
        encoderIntent(QStringLiteral("HTMLUnescapeIntent"), QStringLiteral("HTML Unescape"),
                      QStringLiteral("HTML unescape "), EncoderFormat::html, EncoderMode::decode),
    };
}
