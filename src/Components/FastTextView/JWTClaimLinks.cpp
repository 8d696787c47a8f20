#include "Components/FastTextView/JWTClaimLinks.h"

#include "Components/TextPatterns/ICURegularExpression.h"
#include "Extensions/NotificationNames.h"
#include "Registry/Module.h"
#include "Platform/NotificationCenter.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>

namespace JWTClaimLinks {

const QStringList &claimNames()
{
    static const QStringList names{QStringLiteral("exp"), QStringLiteral("iat"), QStringLiteral("nbf")};
    return names;
}

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18)
            return QString::number(static_cast<qint64>(number));
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Null:
        return QStringLiteral("<null>");
    case QJsonValue::Array:
        return QStringLiteral("(\n)");
    case QJsonValue::Object:
        return QStringLiteral("{\n}");
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

std::optional<TextRange> findJSONFieldValueRange(const QString &field, const QJsonValue &value,
                                                 const QString &text)
{
    const QString form = textForm(value);
    if (form.isEmpty())
        return std::nullopt;
    const QString source = u'"' + field + u"\"\\s*:\\s*" + ICURegularExpression::escapedPattern(form);
    const auto expression = ICURegularExpression::compile(source);
    if (!expression)
        return std::nullopt;
    const auto match = expression->firstMatch(text);
    if (!match)
        return std::nullopt;
    const qsizetype inside = QStringView(text).mid(match->location, match->length).indexOf(form);
    if (inside < 0)
        return std::nullopt;
    return TextRange{match->location + inside, form.size()};
}

QList<Link> links(const QString &text)
{
    QList<Link> result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return result;
    const QJsonObject object = document.object();
    for (const QString &claim : claimNames()) {
        if (!object.contains(claim))
            continue;
        const QJsonValue value = object.value(claim);
        if (const auto range = findJSONFieldValueRange(claim, value, text))
            result.append({*range, claim + u':' + textForm(value)});
    }
    return result;
}

bool handleClick(const QVariant &link, NotificationCenter &center)
{
    if (link.typeId() != QMetaType::QString) {
        return false;
    }
    const QString text = link.toString();
    const QStringList parts = text.split(u':');
    if (parts.size() != 2) {
        return false;
    }
    center.post(Notifications::selectModule, QVariant::fromValue(Module(Module::timeInspector)));
    center.postAfter(0.1, Notifications::setTimeInspectorInput, parts[1]);
    return true;
}

} // namespace JWTClaimLinks
