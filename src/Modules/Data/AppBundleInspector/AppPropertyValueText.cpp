#include "Modules/Data/AppBundleInspector/AppPropertyValueText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimeZone>

namespace AppBundleInspectorService {
namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString numberText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.typeId() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

// What the JSON writer takes whole: strings, numbers, Booleans, lists and dictionaries of them.
std::optional<QJsonValue> json(const QVariant &value, int depth = 0)
{
    if (depth > 256)
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return QJsonValue(value.toBool());
    if (value.typeId() == QMetaType::QString)
        return QJsonValue(value.toString());
    if (isNumber(value)) {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QJsonValue(value.toDouble());
        return QJsonValue(value.toLongLong());
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QJsonArray array;
        for (const QVariant &element : value.toList()) {
            const auto converted = json(element, depth + 1);
            if (!converted)
                return std::nullopt;
            array.append(*converted);
        }
        return array;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto converted = json(it.value(), depth + 1);
            if (!converted)
                return std::nullopt;
            object.insert(it.key(), *converted);
        }
        return object;
    }
    return std::nullopt;
}

QString description(const QVariant &value, int depth = 0)
{
    if (depth > 256)
        return QStringLiteral("…");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("{length = %1, bytes = 0x%2}")
            .arg(bytes.size())
            .arg(QString::fromLatin1(bytes.left(32).toHex()) + (bytes.size() > 32 ? QStringLiteral("…") : QString()));
    }
    case QMetaType::QDateTime:
        return value.toDateTime().toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts.append(QStringLiteral("    ") + description(element, depth + 1));
        return QStringLiteral("(\n") + parts.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts.append(QStringLiteral("    ") + it.key() + QStringLiteral(" = ") + description(it.value(), depth + 1)
                         + QLatin1Char(';'));
        return QStringLiteral("{\n") + parts.join(QLatin1Char('\n')) + QStringLiteral("\n}");
    }
    default:
        return isNumber(value) ? numberText(value) : value.toString();
    }
}

QString displayText(const QVariant &value, int depth)
{
    if (!value.isValid())
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (isNumber(value))
        return numberText(value);
    if (value.typeId() == QMetaType::QVariantList) {
        if (depth > 256)
            return QStringLiteral("…");
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts.append(displayText(element, depth + 1));
        return parts.join(QStringLiteral(", "));
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        if (const auto converted = json(value))
            return QString::fromUtf8(QJsonDocument(converted->toObject()).toJson(QJsonDocument::Indented)).trimmed();
    }
    return description(value);
}

} // namespace

QString displayValue(const std::optional<QVariant> &value)
{
    return value ? displayText(*value, 0) : QStringLiteral("null");
}

} // namespace AppBundleInspectorService
