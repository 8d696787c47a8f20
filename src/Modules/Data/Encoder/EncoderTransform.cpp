#include "Modules/Data/Encoder/EncoderTransform.h"

#include "Extensions/Base64.h"
#include "Platform/URLComponents.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <string_view>
#include <vector>

#include <simdjson.h>

namespace {

bool hasLoneSurrogate(const QString &text)
{
    const auto *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if ((c & 0xF800) != 0xD800)
            continue;
        if (c >= 0xDC00 || i + 1 == size || (data[i + 1] & 0xFC00) != 0xDC00)
            return true;
        ++i;
    }
    return false;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

constexpr QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");

// TEXT as QString::fromUtf8 and a strict decoder read it: a leading byte order mark is not
// part of the text.
QByteArrayView withoutByteOrderMark(QByteArrayView text)
{
    return text.startsWith(kUtf8ByteOrderMark) ? text.sliced(kUtf8ByteOrderMark.size()) : text;
}

bool validUtf8(QByteArrayView text)
{
    return simdjson::validate_utf8(text.data(), std::size_t(text.size()));
}

// Which ASCII characters stay as they are in a query component.
struct QueryAllowed
{
    bool keep[128];
    constexpr QueryAllowed() : keep()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            keep[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            keep[c] = true;
        for (int c = '0'; c <= '9'; ++c)
            keep[c] = true;
        for (char c : "-._~!$&'()*+,;=:@/?")
            if (c)
                keep[static_cast<unsigned char>(c)] = true;
    }
};
constexpr QueryAllowed kQueryAllowed;

} // namespace

namespace EncoderFormats {

QString rawValue(EncoderFormat format)
{
    switch (format) {
    case EncoderFormat::base64: return QStringLiteral("Base64");
    case EncoderFormat::url: return QStringLiteral("URL");
    case EncoderFormat::html: break;
    }
    return QStringLiteral("HTML");
}

std::optional<EncoderFormat> fromRawValue(const QString &raw)
{
    for (const EncoderFormat format : allCases)
        if (rawValue(format) == raw)
            return format;
    return std::nullopt;
}

} // namespace EncoderFormats

namespace EncoderModes {

QString rawValue(EncoderMode mode)
{
    return mode == EncoderMode::encode ? QStringLiteral("Encode") : QStringLiteral("Decode");
}

std::optional<EncoderMode> fromRawValue(const QString &raw)
{
    for (const EncoderMode mode : allCases)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

} // namespace EncoderModes

QString errorDescription(EncoderTransformError error)
{
    switch (error) {
    case EncoderTransformError::invalidInput: return QStringLiteral("Invalid input");
    case EncoderTransformError::invalidBase64String: return QStringLiteral("Invalid Base64 string");
    case EncoderTransformError::encodingFailed: return QStringLiteral("Encoding failed");
    case EncoderTransformError::decodingFailed: break;
    }
    return QStringLiteral("Decoding failed");
}

namespace EncoderTransform {

std::optional<QString> base64Encode(const QString &text)
{
    if (hasLoneSurrogate(text))
        return std::nullopt;
    // The text's UTF-8 made a part at a time and each part's Base64 written straight into the
    // result, so a large text's whole UTF-8 is never held beside the text and the result.
    qsizetype utf8Size = 0;
    for (const QChar c : text)
        utf8Size += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    QString out((utf8Size + 2) / 3 * 4, Qt::Uninitialized);
    auto *o = reinterpret_cast<char16_t *>(out.data());
    QStringEncoder encoder(QStringEncoder::Utf8); // keeps a pair cut between two parts
    constexpr qsizetype partUnits = 64 * 1024;
    std::vector<char> buffer(std::size_t(encoder.requiredSpace(partUnits)) + 8);
    qsizetype carried = 0; // bytes of the previous part beyond its last whole three
    for (qsizetype at = 0; at < text.size(); at += partUnits) {
        const QStringView part = QStringView(text).mid(at, partUnits);
        const qsizetype filled = encoder.appendToBuffer(buffer.data() + carried, part) - buffer.data();
        const bool last = at + partUnits >= text.size();
        const qsizetype whole = last ? filled : filled / 3 * 3;
        o += Base64::encodeInto(QByteArrayView(buffer.data(), whole), o);
        carried = filled - whole;
        std::memmove(buffer.data(), buffer.data() + whole, std::size_t(carried));
    }
    return out;
}

std::optional<QString> base64Decode(const QString &text)
{
    const std::optional<QByteArray> bytes = Base64::decodeStrict(text);
    if (!bytes)
        return std::nullopt;
    return strictUtf8(*bytes);
}

std::optional<QString> urlEncode(const QString &text)
{
    if (hasLoneSurrogate(text))
        return std::nullopt;
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    // Sized exactly first, so the text is written once, straight into its final string.
    qsizetype length = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        length += b < 128 && kQueryAllowed.keep[b] ? 1 : 3;
    }
    QString out(length, Qt::Uninitialized);
    auto *o = reinterpret_cast<char16_t *>(out.data());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 128 && kQueryAllowed.keep[b]) {
            *o++ = char16_t(b);
        } else {
            o[0] = u'%';
            o[1] = hex[b >> 4];
            o[2] = hex[b & 0xF];
            o += 3;
        }
    }
    return out;
}


QString htmlEncode(const QString &text)
{
    // One pass does what the five replacements in order do: no replacement writes a
    // character that a later one looks for.
    qsizetype extra = 0;
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&': extra += 4; break;
        case u'<':
        case u'>': extra += 3; break;
        case u'"': extra += 5; break;
        case u'\'': extra += 4; break;
        default: break;
        }
    }
    if (extra == 0)
        return text;
    QString out(text.size() + extra, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    auto put = [&o](std::u16string_view s) {
        for (const char16_t c : s)
            *o++ = c;
    };
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&': put(u"&amp;"); break;
        case u'<': put(u"&lt;"); break;
        case u'>': put(u"&gt;"); break;
        case u'"': put(u"&quot;"); break;
        case u'\'': put(u"&#39;"); break;
        default: *o++ = ch.unicode();
        }
    }
    return out;
}

QString htmlDecode(const QString &text)
{
    // The five entities start with "&", end with ";" and hold neither inside, so no two
    // matches overlap and one left-to-right pass equals the replacements in their order.
    qsizetype at = text.indexOf(u'&');
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    const QStringView view(text);
    while (at >= 0) {
        const QStringView rest = view.mid(at);
        QChar replacement;
        qsizetype length = 0;
        if (rest.startsWith(u"&lt;")) {
            replacement = u'<';
            length = 4;
        } else if (rest.startsWith(u"&gt;")) {
            replacement = u'>';
            length = 4;
        } else if (rest.startsWith(u"&quot;")) {
            replacement = u'"';
            length = 6;
        } else if (rest.startsWith(u"&#39;")) {
            replacement = u'\'';
            length = 5;
        } else if (rest.startsWith(u"&amp;")) {
            replacement = u'&';
            length = 5;
        }
        if (length > 0) {
            out.append(view.mid(copied, at - copied));
            out.append(replacement);
            copied = at + length;
            at = text.indexOf(u'&', copied);
        } else {
            at = text.indexOf(u'&', at + 1);
        }
    }
    out.append(view.mid(copied));
    return out;
}

EncoderTransformResult transform(const QString &input, EncoderFormat format, EncoderMode mode)
{
    auto fromOptional = [](std::optional<QString> text, EncoderTransformError error) {
        if (!text)
            return EncoderTransformResult {QString(), error};
        return EncoderTransformResult {std::move(*text), std::nullopt};
    };
    switch (format) {
    case EncoderFormat::base64:
        return mode == EncoderMode::encode
                   ? fromOptional(base64Encode(input), EncoderTransformError::invalidInput)
                   : fromOptional(base64Decode(input), EncoderTransformError::invalidBase64String);
    case EncoderFormat::url:
        return mode == EncoderMode::encode
                   ? fromOptional(urlEncode(input), EncoderTransformError::encodingFailed)
                   : fromOptional(URLComponents::percentDecoded(input), EncoderTransformError::decodingFailed);
    case EncoderFormat::html: break;
    }
    return {mode == EncoderMode::encode ? htmlEncode(input) : htmlDecode(input), std::nullopt};
}

EncoderTransformUtf8Result transformUtf8(QByteArrayView input, EncoderFormat format, EncoderMode mode)
{
    if (format == EncoderFormat::base64 && mode == EncoderMode::decode) {
        // Any byte outside the ASCII alphabet fails, as its character would in a QString.
        std::optional<QByteArray> bytes = Base64::decodeStrict(withoutByteOrderMark(input));
        if (!bytes || !validUtf8(*bytes))
            return {QByteArray(), EncoderTransformError::invalidBase64String};
        if (bytes->startsWith(kUtf8ByteOrderMark))
            bytes->remove(0, kUtf8ByteOrderMark.size());
        return {std::move(*bytes), std::nullopt};
    }
    if (format == EncoderFormat::base64 && validUtf8(input))
        return {Base64::encodeToAscii(withoutByteOrderMark(input)), std::nullopt};
    // Malformed UTF-8 (read with replacement characters) and the other formats go the UTF-16
    // way.
    EncoderTransformResult result = transform(QString::fromUtf8(input), format, mode);
    return {result.output.toUtf8(), result.error};
}

std::optional<EncoderTransformError> transformUtf8(QByteArrayView input, EncoderFormat format, EncoderMode mode,
                                                   const std::function<void(QByteArrayView)> &write)
{
    if (format == EncoderFormat::base64 && mode == EncoderMode::encode && validUtf8(input)) {
        Base64::encodeToAscii(withoutByteOrderMark(input), write);
        return std::nullopt;
    }
    const EncoderTransformUtf8Result result = transformUtf8(input, format, mode);
    if (result.succeeded() && !result.output.isEmpty())
        write(result.output);
    return result.error;
}

} // namespace EncoderTransform

bool EncoderTransform::isValidUtf8(QByteArrayView text)
{
    return validUtf8(text);
}
