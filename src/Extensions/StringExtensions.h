#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace StringExtensions {

// Re-indents JSON text character by character without parsing or validating it: two spaces per
// level, ": " after a colon, white space outside strings dropped, strings copied untouched (a
// backslash escapes the next character). Never fails and never loses a character; with more
// closing than opening brackets the indentation stays at zero.
[[nodiscard]] QString formattedJSON(const QString &text);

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
