#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// Reading and writing the images the image tools take in and hand out. Any thread.
namespace ImageFiles {

// The most one decoded image may take: a 6000 × 6000 photo fits, a forged header asking for
// gigabytes is refused.
constexpr int allocationLimitMB = 1024;

// The image in FILE, or a null image (with the reason in ERROR when given).
[[nodiscard]] QImage read(const QString &path, QString *error = nullptr);
// The image BYTES hold, in any format Qt reads, or a null image.
[[nodiscard]] QImage fromData(const QByteArray &bytes);

// The image's size in points: pixels scaled by 72 ÷ its recorded resolution, the pixel size
// when it records none.
[[nodiscard]] QSizeF pointSize(const QImage &image);

// PNG bytes of IMAGE, written at its recorded resolution or at 72 dpi when it records none, so
// that its size in points stays; nothing when the image cannot be written.
[[nodiscard]] std::optional<QByteArray> pngData(const QImage &image);

} // namespace ImageFiles
