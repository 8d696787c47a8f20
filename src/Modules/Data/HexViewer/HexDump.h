#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The classic dump: per row the offset (at least eight lower-case hexadecimal digits), two
// spaces, the byte cells in two groups of eight ("%02x", two spaces for a missing byte), two
// spaces and the printable characters between bars ("." for anything outside 0x20 to 0x7E).
// Rows are joined by a line feed, with none after the last; no bytes give "File is empty.".
// Any thread.
namespace HexDump {

inline constexpr int kBytesPerRow = 16;
inline const QString emptyFileMessage = QStringLiteral("File is empty.");

// The dump as Latin-1 bytes (it is all ASCII): what the screen draws row by row.
[[nodiscard]] QByteArray formatLatin1(const char *data, qsizetype size, qint64 firstOffset = 0,
                                      int bytesPerRow = kBytesPerRow);
// The same text handed to SINK piece by piece (whole rows, the line feeds between them
// included), through one small buffer that stays in the cache: for writing a large dump out.
void formatChunks(const char *data, qsizetype size, const std::function<void(const char *, qsizetype)> &sink,
                  qint64 firstOffset = 0, int bytesPerRow = kBytesPerRow);
// One row of up to BYTES_PER_ROW bytes appended to OUT.
void appendRow(QByteArray &out, qint64 offset, const unsigned char *bytes, int count,
               int bytesPerRow = kBytesPerRow);
// The whole dump of BYTES as text, or the empty-file message.
[[nodiscard]] QString formatHexDump(const QByteArray &bytes, int bytesPerRow = kBytesPerRow);

} // namespace HexDump
