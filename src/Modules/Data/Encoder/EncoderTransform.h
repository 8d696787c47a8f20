#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// What kind of encoding the encoder applies. The raw values are stored in the user defaults.
enum class EncoderFormat { base64, url, html };
// The direction.
enum class EncoderMode { encode, decode };

// The four ways a transformation fails.
enum class EncoderTransformError { invalidInput, invalidBase64String, encodingFailed, decodingFailed };

namespace EncoderFormats {
inline constexpr std::array<EncoderFormat, 3> allCases
    = {EncoderFormat::base64, EncoderFormat::url, EncoderFormat::html};
// "Base64", "URL", "HTML"; also the display names of the automation actions.
[[nodiscard]] QString rawValue(EncoderFormat format);
// Nothing unless RAW is exactly one of the raw values.
[[nodiscard]] std::optional<EncoderFormat> fromRawValue(const QString &raw);
[[nodiscard]] inline QString displayName(EncoderFormat format) { return rawValue(format); }
inline const QString typeDisplayName = QStringLiteral("Encoder Format");
} // namespace EncoderFormats

namespace EncoderModes {
inline constexpr std::array<EncoderMode, 2> allCases = {EncoderMode::encode, EncoderMode::decode};
// "Encode", "Decode".
[[nodiscard]] QString rawValue(EncoderMode mode);
[[nodiscard]] std::optional<EncoderMode> fromRawValue(const QString &raw);
[[nodiscard]] inline QString displayName(EncoderMode mode) { return rawValue(mode); }
inline const QString typeDisplayName = QStringLiteral("Encoder Mode");
} // namespace EncoderModes

// "Invalid input", "Invalid Base64 string", "Encoding failed", "Decoding failed".
[[nodiscard]] QString errorDescription(EncoderTransformError error);

// The result of one transformation: the text, or the error (and an empty text).
struct EncoderTransformResult
{
    QString output;
    std::optional<EncoderTransformError> error;
    [[nodiscard]] bool succeeded() const { return !error.has_value(); }
};

// The same for text that arrives and leaves as UTF-8 (a file, standard input, an argument).
struct EncoderTransformUtf8Result
{
    QByteArray output;
    std::optional<EncoderTransformError> error;
    [[nodiscard]] bool succeeded() const { return !error.has_value(); }
};

// Base64 (RFC 4648, strict, one line), URL percent-encoding of a query component (RFC 3986)
// and the five HTML entities, each way, over the text's UTF-8 bytes. No trimming and no line
// handling: what the user typed is what is transformed. Stateless; any thread. The encoder
// screen and the command-line actions share it.
namespace EncoderTransform {

[[nodiscard]] EncoderTransformResult transform(const QString &input, EncoderFormat format,
                                               EncoderMode mode);
// What transform gives for QString::fromUtf8(INPUT), as UTF-8, without holding the text as
// UTF-16 on the way: Base64 of a large text needs only the input and the output in memory.
[[nodiscard]] EncoderTransformUtf8Result transformUtf8(QByteArrayView input, EncoderFormat format,
                                                       EncoderMode mode);
// The same result handed to WRITE a part at a time, for a caller that prints it: a Base64
// encoding is then never held whole, so only the input is in memory. Nothing is written when
// the transformation fails; the error, if any.
[[nodiscard]] std::optional<EncoderTransformError> transformUtf8(QByteArrayView input, EncoderFormat format,
                                                                 EncoderMode mode,
                                                                 const std::function<void(QByteArrayView)> &write);

// Whether TEXT is well-formed UTF-8 (the fast check the UTF-8 forms above use).
[[nodiscard]] bool isValidUtf8(QByteArrayView text);

[[nodiscard]] std::optional<QString> base64Encode(const QString &text);
// Standard alphabet, "=" padding to a multiple of four, nothing else; the bytes must be UTF-8.
[[nodiscard]] std::optional<QString> base64Decode(const QString &text);
[[nodiscard]] std::optional<QString> urlEncode(const QString &text);
[[nodiscard]] std::optional<QString> urlDecode(const QString &text);
[[nodiscard]] QString htmlEncode(const QString &text);
[[nodiscard]] QString htmlDecode(const QString &text);

} // namespace EncoderTransform
