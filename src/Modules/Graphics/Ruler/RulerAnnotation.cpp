#include "Modules/Graphics/Ruler/RulerAnnotation.h"

#include "Extensions/JSONValueWriter.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

constexpr const char *colorNames[] = {"red",    "orange", "yellow", "green", "mint",  "teal",  "cyan",
                                      "blue",   "indigo", "purple", "pink",  "gray",  "black", "white"};

} // namespace

namespace RulerColors {

QString rawValue(RulerColor color)
{
    return QString::fromLatin1(colorNames[int(color)]);
}

std::optional<RulerColor> fromRawValue(QStringView raw)
{
    for (const RulerColor color : allCases)
        if (raw == QLatin1StringView(colorNames[int(color)]))
            return color;
    return std::nullopt;
}

QColor accent()
{
    return QColor::fromRgbF(1.0f, 0.23f, 0.12f, 1.0f);
}

QColor color(RulerColor color, bool dark)
{
    // The desktop has no named system colours: these are the familiar light and dark values.
    switch (color) {
    case RulerColor::red: return accent();
    case RulerColor::orange: return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    case RulerColor::yellow: return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case RulerColor::green: return dark ? QColor(48, 209, 88) : QColor(40, 205, 65);
    case RulerColor::mint: return dark ? QColor(102, 212, 207) : QColor(0, 199, 190);
    case RulerColor::teal: return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case RulerColor::cyan: return dark ? QColor(100, 210, 255) : QColor(50, 173, 230);
    case RulerColor::blue: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case RulerColor::indigo: return dark ? QColor(94, 92, 230) : QColor(88, 86, 214);
    case RulerColor::purple: return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case RulerColor::pink: return dark ? QColor(255, 55, 95) : QColor(255, 45, 85);
    case RulerColor::gray: return dark ? QColor(152, 152, 157) : QColor(142, 142, 147);
    case RulerColor::black: return QColor(0, 0, 0);
    case RulerColor::white: return QColor(255, 255, 255);
    }
    return accent();
}

} // namespace RulerColors

double DistanceMeasurement::distance() const
{
    return std::hypot(end.x() - start.x(), end.y() - start.y());
}

bool DistanceMeasurement::operator==(const DistanceMeasurement &other) const
{
    return id == other.id && rulerSamePoint(start, other.start) && rulerSamePoint(end, other.end)
           && color == other.color;
}

bool AngleMeasurement::operator==(const AngleMeasurement &other) const
{
    return id == other.id && rulerSamePoint(first, other.first) && rulerSamePoint(vertex, other.vertex)
           && rulerSamePoint(second, other.second) && color == other.color;
}

double AngleMeasurement::degrees() const
{
    const QPointF a = first - vertex;
    const double la = std::hypot(a.x(), a.y());
    if (!(la > 0))
        return 0;
    const QPointF b = second - vertex;
    const double lb = std::hypot(b.x(), b.y());
    if (!(lb > 0))
        return 0;
    const double c = std::clamp((a.x() * b.x() + a.y() * b.y()) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180.0 / pi;
}

QUuid RulerAnnotation::id() const
{
    return std::visit([](const auto &m) { return m.id; }, value);
}

RulerColor RulerAnnotation::color() const
{
    return std::visit([](const auto &m) { return m.color; }, value);
}

namespace RulerJSON {

const QString invalidKeyCount = QStringLiteral("Invalid number of keys found, expected one.");
const QString missingValue = QStringLiteral("The data couldn\u2019t be read because it is missing.");
const QString wrongFormat = QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.");

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool appendPoint(QPointF point, QString &out)
{
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return false;
    out.append(u'[');
    JSONValueWriter::appendNumber(point.x(), out);
    out.append(u',');
    JSONValueWriter::appendNumber(point.y(), out);
    out.append(u']');
    return true;
}

namespace {

void appendMember(const char *name, QString &out)
{
    out.append(u'"');
    out.append(QLatin1StringView(name));
    out.append(u"\":");
}

void appendHead(const char *caseName, const QUuid &id, QString &out)
{
    out.append(u"{\"");
    out.append(QLatin1StringView(caseName));
    out.append(u"\":{\"_0\":{\"id\":\"");
    out.append(uuidText(id));
    out.append(u"\",");
}

void appendColorTail(RulerColor color, QString &out)
{
    out.append(u",\"color\":\"");
    out.append(QLatin1StringView(colorNames[int(color)]));
    out.append(u"\"}}}");
}

} // namespace

bool appendAnnotation(const RulerAnnotation &annotation, QString &out)
{
    if (const DistanceMeasurement *d = annotation.distance()) {
        appendHead("distance", d->id, out);
        appendMember("start", out);
        if (!appendPoint(d->start, out))
            return false;
        out.append(u',');
        appendMember("end", out);
        if (!appendPoint(d->end, out))
            return false;
        appendColorTail(d->color, out);
        return true;
    }
    const AngleMeasurement &a = *annotation.angle();
    appendHead("angle", a.id, out);
    appendMember("first", out);
    if (!appendPoint(a.first, out))
        return false;
    out.append(u',');
    appendMember("vertex", out);
    if (!appendPoint(a.vertex, out))
        return false;
    out.append(u',');
    appendMember("second", out);
    if (!appendPoint(a.second, out))
        return false;
    appendColorTail(a.color, out);
    return true;
}

std::optional<QPointF> readPoint(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (array.size() < 2 || !array.at(0).isDouble() || !array.at(1).isDouble())
        return std::nullopt;
    return QPointF(array.at(0).toDouble(), array.at(1).toDouble());
}

namespace {

struct Fields
{
    QUuid id;
    RulerColor color = RulerColor::red;
};

std::optional<RulerDecodeError> readCommon(const QJsonObject &object, Fields &fields)
{
    const QJsonValue id = object.value(QLatin1String("id"));
    if (id.isUndefined())
        return RulerDecodeError{missingValue};
    if (!id.isString())
        return RulerDecodeError{wrongFormat};
    const QString text = id.toString();
    fields.id = QUuid::fromString(text);
    if (text.size() != 36 || (fields.id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000")))
        return RulerDecodeError{wrongFormat};
    const QJsonValue color = object.value(QLatin1String("color"));
    if (color.isUndefined() || color.isNull())
        return std::nullopt;
    if (!color.isString())
        return RulerDecodeError{wrongFormat};
    const auto parsed = RulerColors::fromRawValue(color.toString());
    if (!parsed)
        return RulerDecodeError{wrongFormat};
    fields.color = *parsed;
    return std::nullopt;
}

std::optional<RulerDecodeError> readPointMember(const QJsonObject &object, const char *name, QPointF &point)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined())
        return RulerDecodeError{missingValue};
    const auto parsed = readPoint(value);
    if (!parsed)
        return RulerDecodeError{wrongFormat};
    point = *parsed;
    return std::nullopt;
}

} // namespace

std::variant<RulerAnnotation, RulerDecodeError> readAnnotation(const QJsonValue &value)
{
    if (!value.isObject())
        return RulerDecodeError{wrongFormat};
    const QJsonObject object = value.toObject();
    const bool isDistance = object.contains(QLatin1String("distance"));
    const bool isAngle = object.contains(QLatin1String("angle"));
    if (isDistance == isAngle)
        return RulerDecodeError{invalidKeyCount};
    const QJsonValue wrapper = object.value(isDistance ? QLatin1String("distance") : QLatin1String("angle"));
    if (!wrapper.isObject())
        return RulerDecodeError{wrongFormat};
    const QJsonValue inner = wrapper.toObject().value(QLatin1String("_0"));
    if (inner.isUndefined())
        return RulerDecodeError{missingValue};
    if (!inner.isObject())
        return RulerDecodeError{wrongFormat};
    const QJsonObject m = inner.toObject();
    Fields fields;
    if (auto error = readCommon(m, fields))
        return *error;
    if (isDistance) {
        DistanceMeasurement d{fields.id, {}, {}, fields.color};
        if (auto error = readPointMember(m, "start", d.start))
            return *error;
        if (auto error = readPointMember(m, "end", d.end))
            return *error;
        return RulerAnnotation{d};
    }
    AngleMeasurement a{fields.id, {}, {}, {}, fields.color};
    if (auto error = readPointMember(m, "first", a.first))
        return *error;
    if (auto error = readPointMember(m, "vertex", a.vertex))
        return *error;
    if (auto error = readPointMember(m, "second", a.second))
        return *error;
    return RulerAnnotation{a};
}

} // namespace RulerJSON
