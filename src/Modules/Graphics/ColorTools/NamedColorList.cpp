#include "Modules/Graphics/ColorTools/NamedColorList.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

int hexPair(QStringView pair)
{
    int value = 0;
    for (QChar c : pair) {
        const int nibble = ColorExtensions::hexDigitValue(c);
        if (nibble < 0)
            return 0;
        value = value * 16 + nibble;
    }
    return value;
}

} // namespace

NamedColorList::NamedColorList(std::vector<Entry> entries) : m_entries(std::move(entries))
{
    m_points.reserve(m_entries.size());
    for (const Entry &entry : m_entries) {
        QStringView digits(entry.hex);
        if (digits.startsWith(QLatin1Char('#')))
            digits = digits.mid(1);
        Point point;
        if (digits.size() == 6) {
            point.readable = true;
            point.red = hexPair(digits.mid(0, 2)) / 255.0;
            point.green = hexPair(digits.mid(2, 2)) / 255.0;
            point.blue = hexPair(digits.mid(4, 2)) / 255.0;
        }
        m_points.push_back(point);
    }
}

std::optional<NamedColorList> NamedColorList::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    std::vector<Entry> entries;
    entries.reserve(size_t(array.size()));
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        const QJsonValue hex = object.value(QLatin1String("hex"));
        const QJsonValue name = object.value(QLatin1String("name"));
        if (!hex.isString() || !name.isString())
            return std::nullopt;
        entries.push_back({hex.toString(), name.toString()});
    }
    return NamedColorList(std::move(entries));
}

const NamedColorList &NamedColorList::shared()
{
    static const NamedColorList list = [] {
        QFile file(QStringLiteral(":/ColorTools/named_colors.json"));
        if (!file.open(QIODevice::ReadOnly))
            return NamedColorList();
        return fromJson(file.readAll()).value_or(NamedColorList());
    }();
    return list;
}

std::optional<size_t> NamedColorList::nearestIndex(const ColorExtensions::RGB &color) const
{
    if (m_points.empty())
        return std::nullopt;
    // Squared distances order the entries as the distances do.
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < m_points.size(); ++i) {
        const Point &p = m_points[i];
        if (!p.readable)
            continue;
        const double dr = color.red - p.red;
        const double dg = color.green - p.green;
        const double db = color.blue - p.blue;
        const double d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::optional<QString> NamedColorList::nearestName(const ColorExtensions::RGB &color) const
{
    const std::optional<size_t> index = nearestIndex(color);
    if (!index)
        return std::nullopt;
    return m_entries[*index].name;
}

double NamedColorList::distance(const ColorExtensions::RGB &color, QStringView hex)
{
    NamedColorList one({{hex.toString(), QString()}});
    const Point &p = one.m_points.front();
    if (!p.readable)
        return std::numeric_limits<double>::infinity();
    return std::sqrt(std::pow(color.red - p.red, 2) + std::pow(color.green - p.green, 2)
                     + std::pow(color.blue - p.blue, 2));
}
