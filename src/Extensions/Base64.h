#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <functional>
#include <optional>

#include <QString>

namespace Base64 {

// Standard Base64 of BYTES with "=" padding, on one line.
[[nodiscard]] QString encode(const QByteArray &bytes);
// Writes the characters of encode(BYTES) to OUT, which holds (size + 2) / 3 * 4 of them, for a
// caller that encodes a long input a part at a time (every part but the last a multiple of
// three bytes). The number written.
qsizetype encodeInto(QByteArrayView bytes, char16_t *out);
// The same characters as ASCII bytes, for text that stays UTF-8.
[[nodiscard]] QByteArray encodeToAscii(QByteArrayView bytes);
// The same handed to WRITE a part at a time from one small buffer, so a large result is never
// held whole.
void encodeToAscii(QByteArrayView bytes, const std::function<void(QByteArrayView)> &write);

// Standard RFC 4648 Base64 with no tolerance: only the 64 characters of the alphabet and "="
// padding at the end, the length a multiple of four. Blanks, line breaks, "-" and "_" and a
// missing padding give nothing. Any thread.
[[nodiscard]] std::optional<QByteArray> decodeStrict(QStringView text);
// The same over text held as UTF-8 (or Latin-1) bytes.
[[nodiscard]] std::optional<QByteArray> decodeStrict(QByteArrayView text);

} // namespace Base64
