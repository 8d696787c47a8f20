#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace StringExtensions {

// Re-indents JSON text character by character without parsing or validating it: two spaces per
// level, ": " after a colon, white space outside strings dropped, strings copied untouched (a
// backslash escapes the next character). Never loses a character; with more closing than
// opening brackets the indentation stays at zero. Nothing when the result would be longer than
// formattedJSONLimit() (deep nesting grows it with the square of the depth).
[[nodiscard]] std::optional<QString> formattedJSONWithinLimit(const QString &text);
// The same, or TEXT as it is when the result would pass the limit.
[[nodiscard]] QString formattedJSON(const QString &text);
// The longest formatted result of a text of INPUT_LENGTH units (or bytes): far beyond what
// indenting any document of a sane depth gives.
[[nodiscard]] qsizetype formattedJSONLimit(qsizetype inputLength);

// BYTES decoded as UTF-8 (a leading byte-order mark dropped), or nothing when they are not valid
// UTF-8: what QStringDecoder gives without state, faster on long mixed texts.
[[nodiscard]] std::optional<QString> decodeUtf8(QByteArrayView bytes);
// BYTES decoded as QString::fromUtf8 decodes them (a leading byte-order mark dropped, each
// malformed sequence read as U+FFFD), by decodeUtf8 whenever they are well formed.
[[nodiscard]] QString decodeUtf8Replacing(QByteArrayView bytes);
// The same, decoded as up to PARTS pieces at once, each on a thread of its own, for texts of
// megabytes; the result is always what decodeUtf8 gives.
[[nodiscard]] std::optional<QString> decodeUtf8InParts(QByteArrayView bytes, int parts);

} // namespace StringExtensions
