#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

#include <QString>

namespace Base64 {

// Standard Base64 of BYTES with "=" padding, on one line.
[[nodiscard]] QString encode(const QByteArray &bytes);

// Standard RFC 4648 Base64 with no tolerance: only the 64 characters of the alphabet and "="
// padding at the end, the length a multiple of four. Blanks, line breaks, "-" and "_" and a
// missing padding give nothing. Any thread.
[[nodiscard]] std::optional<QByteArray> decodeStrict(QStringView text);

} // namespace Base64
