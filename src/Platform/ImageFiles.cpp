#include "Platform/ImageFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace {

constexpr double metersPerInch = 0.0254;

// What QImage reports when the file gave no resolution.
int unrecordedDotsPerMeter()
{
    static const int value = QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterX();
    return value;
}

QImage readFrom(QImageReader &reader, QString *error)
{
    QImageReader::setAllocationLimit(ImageFiles::allocationLimitMB);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

} // namespace

namespace ImageFiles {

QImage read(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return readFrom(reader, error);
}

QImage fromData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return readFrom(reader, nullptr);
}

QSizeF pointSize(const QImage &image)
{
    const QSizeF pixels = image.size();
    const int dpmX = image.dotsPerMeterX();
    const int dpmY = image.dotsPerMeterY();
    if (dpmX <= 0 || dpmY <= 0 || (dpmX == unrecordedDotsPerMeter() && dpmY == unrecordedDotsPerMeter()))
        return pixels;
    // Files keep whole dots per metre: 72 dpi comes back as 72.009. A resolution that close to
    // a whole number of dots per inch is taken as that number.
    auto dpi = [](int dotsPerMeter) {
        const double value = dotsPerMeter * metersPerInch;
        const double whole = std::round(value);
        return std::abs(value - whole) < 0.05 ? whole : value;
    };
    return {pixels.width() * 72.0 / dpi(dpmX), pixels.height() * 72.0 / dpi(dpmY)};
}

std::optional<QByteArray> pngData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QImage out = image;
    if (out.dotsPerMeterX() <= 0 || out.dotsPerMeterX() == unrecordedDotsPerMeter()) {
        const int dpm72 = int(std::lround(72.0 / metersPerInch));
        out.setDotsPerMeterX(dpm72);
        out.setDotsPerMeterY(dpm72);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(out))
        return std::nullopt;
    return bytes;
}

} // namespace ImageFiles
