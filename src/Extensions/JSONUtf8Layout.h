#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <string_view>

// The JSON editor's pretty printer and minifier over UTF-8 bytes, for texts that come from a
// file or are large: the bytes are checked and laid out as they stand, never decoded to
// UTF-16. The result is byte for byte the UTF-8 of what StringExtensions::formattedJSON and
// JSONFormatting::minifyJSON give for the decoded text (a leading byte-order mark is dropped,
// as the decoding drops it). Pure; any thread.
namespace JSONUtf8Layout {

// Takes the result in pieces, in order; false stops the work.
using Sink = std::function<bool(std::string_view)>;

// tooLarge: the result would pass StringExtensions::formattedJSONLimit(); what SINK took so far
// is not the whole result.
enum class Outcome { done, invalidUtf8, stopped, tooLarge };

// True when BYTES are well-formed UTF-8 (what StringExtensions::decodeUtf8 accepts).
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// The checks come first: with invalid UTF-8 nothing reaches SINK.
Outcome format(std::string_view bytes, const Sink &sink);
Outcome minify(std::string_view bytes, const Sink &sink);

// The same, gathered in memory; nothing when BYTES are not valid UTF-8 or the result would pass
// the limit.
[[nodiscard]] std::optional<QByteArray> formatted(QByteArrayView bytes);
[[nodiscard]] std::optional<QByteArray> minified(QByteArrayView bytes);

} // namespace JSONUtf8Layout
