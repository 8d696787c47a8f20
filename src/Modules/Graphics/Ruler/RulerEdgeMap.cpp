#include "Modules/Graphics/Ruler/RulerEdgeMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline std::uint8_t gradient(const std::uint8_t *left, const std::uint8_t *right, const std::uint8_t *above,
                             const std::uint8_t *below)
{
    int best = 0;
    for (int c = 0; c < 3; ++c) {
        const int g = std::abs(int(right[c]) - int(left[c])) + std::abs(int(below[c]) - int(above[c]));
        best = std::max(best, g);
    }
    return std::uint8_t(std::min(best, 255));
}

void row(const std::uint8_t *above, const std::uint8_t *here, const std::uint8_t *below, int width,
         std::uint8_t *out)
{
    int x = 1;
#if defined(__SSE2__)
    // Four pixels at a time: |a − b| as two saturating subtractions, the sum saturating at
    // 255 exactly as the limit asks, then the largest of the three colour bytes of each pixel.
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    for (; x + 4 <= width - 1; x += 4) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i *>(here + 4 * (x - 1)));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i *>(here + 4 * (x + 1)));
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above + 4 * x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(below + 4 * x));
        const __m128i gx = _mm_or_si128(_mm_subs_epu8(r, l), _mm_subs_epu8(l, r));
        const __m128i gy = _mm_or_si128(_mm_subs_epu8(d, u), _mm_subs_epu8(u, d));
        __m128i g = _mm_and_si128(_mm_adds_epu8(gx, gy), colourMask);
        g = _mm_max_epu8(g, _mm_srli_epi32(g, 8));
        g = _mm_max_epu8(g, _mm_srli_epi32(g, 16));
        g = _mm_and_si128(g, lowByte);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(g, g), _mm_setzero_si128());
        const int four = _mm_cvtsi128_si32(packed);
        std::memcpy(out + x, &four, 4);
    }
#endif
    for (; x < width - 1; ++x)
        out[x] = gradient(here + 4 * (x - 1), here + 4 * (x + 1), above + 4 * x, below + 4 * x);
}

} // namespace

RulerEdgeMap RulerEdgeMap::fromPixels(const std::uint8_t *pixels, int width, int height, qsizetype bytesPerLine)
{
    std::vector<std::uint8_t> strengths(std::size_t(width) * std::size_t(height), 0);
    for (int y = 1; y < height - 1; ++y) {
        row(pixels + (y - 1) * bytesPerLine, pixels + y * bytesPerLine, pixels + (y + 1) * bytesPerLine, width,
            strengths.data() + std::size_t(y) * width);
    }
    return RulerEdgeMap(width, height, std::move(strengths));
}

RulerEdgeMap RulerEdgeMap::fromStrengths(int width, int height, std::vector<std::uint8_t> strengths)
{
    strengths.resize(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                strengths[std::size_t(y) * width + x] = 0;
        }
    }
    return RulerEdgeMap(width, height, std::move(strengths));
}

std::optional<RulerEdgeMap> RulerEdgeMap::make(const QImage &image)
{
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return std::nullopt;
    // Premultiplied four-byte pixels; images already in such a form are read in place. Alpha
    // takes no part, and the order of the colour bytes does not change the largest gradient.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return fromPixels(image.constBits(), image.width(), image.height(), image.bytesPerLine());
    default:
        break;
    }
    const QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull())
        return std::nullopt;
    return fromPixels(converted.constBits(), converted.width(), converted.height(), converted.bytesPerLine());
}

std::optional<QPointF> RulerEdgeMap::nearestEdge(QPointF point, QSizeF imageSize, double radius) const
{
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    if (!(iw > 0) || !(ih > 0) || !(radius > 0))
        return std::nullopt;
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || !std::isfinite(radius))
        return std::nullopt;
    const double px = point.x() / iw * (m_width - 1);
    const double py = point.y() / ih * (m_height - 1);
    double rx = radius / iw * (m_width - 1);
    double ry = radius / ih * (m_height - 1);
    if (rx <= 0.5)
        rx = 0.5;
    if (ry <= 0.5)
        ry = 0.5;
    const double x0 = std::max(1.0, std::floor(px - rx));
    const double x1 = std::min(double(m_width - 2), std::ceil(px + rx));
    const double y0 = std::max(1.0, std::floor(py - ry));
    const double y1 = std::min(double(m_height - 2), std::ceil(py + ry));
    if (x0 > x1 || y0 > y1)
        return std::nullopt;
    double bestScore = -std::numeric_limits<double>::infinity();
    int bx = -1;
    int by = -1;
    for (int y = int(y0); y <= int(y1); ++y) {
        const std::uint8_t *line = m_strengths.data() + std::size_t(y) * m_width;
        const double dy = (y - py) / ry;
        for (int x = int(x0); x <= int(x1); ++x) {
            const std::uint8_t s = line[x];
            if (s <= 15)
                continue;
            const double dx = (x - px) / rx;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > 1)
                continue;
            const double score = s + d * -96.0;
            if (score > bestScore) {
                bestScore = score;
                bx = x;
                by = y;
            }
        }
    }
    if (bx < 0)
        return std::nullopt;
    return QPointF(bx / double(m_width - 1) * iw, by / double(m_height - 1) * ih);
}
