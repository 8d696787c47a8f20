#include "Theme/VSCodeTheme.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

const QString kScopeError = QStringLiteral("Scope must be either a string or array of strings");

QString typeMismatch(const QString &path)
{
    return QStringLiteral("The value at \"%1\" is not of the expected type.").arg(path);
}

QString missingKey(const QString &path)
{
    return QStringLiteral("No value associated with key \"%1\".").arg(path);
}

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// An optional text member: absent or null is none, a text is taken, anything else fails.
bool optionalText(const QJsonObject &object, const char *key, const QString &path,
                  std::optional<QString> &out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (isAbsent(value))
        return true;
    if (!value.isString()) {
        *error = typeMismatch(path + QLatin1String(key));
        return false;
    }
    out = value.toString();
    return true;
}

std::optional<QStringList> stringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

VSCodeTheme::AnyCodable anyCodable(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (auto list = stringList(value))
        return *list;
    if (value.isObject()) {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                return QString();
            map.insert(it.key(), it.value().toString());
        }
        return map;
    }
    return QString();
}

std::optional<VSCodeTheme> decodeDocument(const QJsonObject &root, QString *error)
{
    VSCodeTheme theme;
    const QJsonValue name = root.value(QLatin1String("name"));
    if (isAbsent(name)) {
        *error = missingKey(QStringLiteral("name"));
        return std::nullopt;
    }
    if (!name.isString()) {
        *error = typeMismatch(QStringLiteral("name"));
        return std::nullopt;
    }
    theme.name = name.toString();
    if (!optionalText(root, "type", QString(), theme.type, error))
        return std::nullopt;

    const QJsonValue colors = root.value(QLatin1String("colors"));
    if (!isAbsent(colors)) {
        if (!colors.isObject()) {
            *error = typeMismatch(QStringLiteral("colors"));
            return std::nullopt;
        }
        QMap<QString, VSCodeTheme::AnyCodable> raw;
        const QJsonObject object = colors.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            raw.insert(it.key(), anyCodable(it.value()));
        theme.colorsRaw = raw;
    }

    const QJsonValue tokenColors = root.value(QLatin1String("tokenColors"));
    if (isAbsent(tokenColors)) {
        *error = missingKey(QStringLiteral("tokenColors"));
        return std::nullopt;
    }
    if (!tokenColors.isArray()) {
        *error = typeMismatch(QStringLiteral("tokenColors"));
        return std::nullopt;
    }
    const QJsonArray rules = tokenColors.toArray();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QString path = QStringLiteral("tokenColors[%1].").arg(i);
        if (!rules.at(i).isObject()) {
            *error = typeMismatch(path.chopped(1));
            return std::nullopt;
        }
        const QJsonObject rule = rules.at(i).toObject();
        VSCodeTheme::TokenColor token;
        if (!optionalText(rule, "name", path, token.name, error))
            return std::nullopt;
        const QJsonValue scope = rule.value(QLatin1String("scope"));
        if (!isAbsent(scope)) {
            if (scope.isString()) {
                token.scope = VSCodeTheme::ScopeValue{{scope.toString()}};
            } else if (auto list = stringList(scope)) {
                token.scope = VSCodeTheme::ScopeValue{*list};
            } else {
                *error = kScopeError;
                return std::nullopt;
            }
        }
        const QJsonValue settings = rule.value(QLatin1String("settings"));
        if (isAbsent(settings)) {
            *error = missingKey(path + QStringLiteral("settings"));
            return std::nullopt;
        }
        if (!settings.isObject()) {
            *error = typeMismatch(path + QStringLiteral("settings"));
            return std::nullopt;
        }
        const QJsonObject values = settings.toObject();
        const QString settingsPath = path + QStringLiteral("settings.");
        if (!optionalText(values, "foreground", settingsPath, token.settings.foreground, error)
            || !optionalText(values, "background", settingsPath, token.settings.background, error)
            || !optionalText(values, "fontStyle", settingsPath, token.settings.fontStyle, error))
            return std::nullopt;
        theme.tokenColors.append(std::move(token));
    }
    return theme;
}

} // namespace

std::optional<VSCodeTheme> VSCodeTheme::load(const QString &path, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The file \"%1\" couldn't be opened: %2")
                     .arg(QFileInfo(path).fileName(), file.errorString());
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        *error = QStringLiteral("The file \"%1\" is too large to be a theme.")
                     .arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        *error = QStringLiteral("The file \"%1\" is too large to be a theme.")
                     .arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    return decode(bytes, error);
}

std::optional<VSCodeTheme> VSCodeTheme::decode(const QByteArray &bytes, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("The file couldn't be opened because it isn't valid UTF-8 text.");
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QByteArray cleaned = stripComments(text).toUtf8();
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(cleaned, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("The data couldn't be read because it isn't in the correct format "
                                "(%1 at offset %2).")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = typeMismatch(QStringLiteral("the top level"));
        return std::nullopt;
    }
    return decodeDocument(document.object(), error);
}

QString VSCodeTheme::stripComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inString = false;
    bool escaped = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'"' && !escaped) {
            inString = !inString;
            escaped = false;
            out.append(c);
            ++i;
            continue;
        }
        if (c == u'\\' && !escaped) {
            escaped = true;
            out.append(c);
            ++i;
            continue;
        }
        if (inString) {
            out.append(c);
            escaped = false;
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && text.at(i + 1) == u'/') {
            // A line comment ends before a line feed or a carriage return + line feed.
            i += 2;
            while (i < n) {
                const QChar d = text.at(i);
                if (d == u'\n' || (d == u'\r' && i + 1 < n && text.at(i + 1) == u'\n'))
                    break;
                ++i;
            }
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            i += 2;
            while (i < n && !(text.at(i) == u'*' && i + 1 < n && text.at(i + 1) == u'/'))
                ++i;
            i = i < n ? i + 2 : n;
        } else {
            out.append(c);
            ++i;
        }
        escaped = false;
    }
    return out;
}

std::optional<QMap<QString, QString>> VSCodeTheme::colors() const
{
    if (!colorsRaw)
        return std::nullopt;
    QMap<QString, QString> result;
    for (auto it = colorsRaw->cbegin(); it != colorsRaw->cend(); ++it) {
        const QVariant &value = it.value();
        if (value.typeId() == QMetaType::QString) {
            result.insert(it.key(), value.toString());
        } else if (value.typeId() == QMetaType::QStringList) {
            const QStringList list = value.toStringList();
            if (!list.isEmpty())
                result.insert(it.key(), list.first());
        }
    }
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QColor> VSCodeTheme::colorFromHex(const QString &text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(u'#');
    // Read a hexadecimal number from the start, with an optional 0x prefix, as the platform's
    // scanner does; the length test below counts every character, digits or not.
    const auto digitValue = [](QChar c) -> int {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    };
    qsizetype i = 0;
    if (cleaned.size() >= 3 && cleaned.at(0) == u'0'
        && (cleaned.at(1) == u'x' || cleaned.at(1) == u'X') && digitValue(cleaned.at(2)) >= 0)
        i = 2;
    if (i >= cleaned.size() || digitValue(cleaned.at(i)) < 0)
        return std::nullopt;
    quint64 value = 0;
    for (; i < cleaned.size() && digitValue(cleaned.at(i)) >= 0; ++i) {
        // An overflowing number stays at the largest value, as the scanner reports it.
        value = value > (~quint64(0) >> 4) ? ~quint64(0)
                                           : (value << 4) | static_cast<quint64>(digitValue(cleaned.at(i)));
    }
    const auto byte = [value](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
    const auto nibble = [value](int shift) { return static_cast<float>((value >> shift) & 0xF) / 15.0f; };
    switch (cleaned.size()) {
    case 8:
        return QColor::fromRgbF(byte(24), byte(16), byte(8), byte(0));
    case 6:
        return QColor::fromRgbF(byte(16), byte(8), byte(0), 1.0f);
    case 3:
        return QColor::fromRgbF(nibble(8), nibble(4), nibble(0), 1.0f);
    default:
        return std::nullopt;
    }
}

Theme VSCodeTheme::toTheme() const
{
    Theme theme;
    theme.name = name;
    theme.type = type;
    for (const TokenColor &rule : tokenColors) {
        if (!rule.settings.foreground || !rule.scope)
            continue;
        QString foreground = *rule.settings.foreground;
        if (foreground.startsWith(u'[')) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(foreground.toUtf8(), &error);
            const auto list = document.isArray() ? stringList(document.array()) : std::nullopt;
            if (error.error != QJsonParseError::NoError || !list || list->isEmpty())
                continue;
            foreground = list->first();
        }
        const auto color = colorFromHex(foreground);
        if (!color)
            continue;
        for (const QString &scope : rule.scope->scopes)
            theme.colorMap.insert(scope, *color);
    }
    const auto texts = colors();
    const auto parsed = [&texts](const char *key) -> std::optional<QColor> {
        if (!texts)
            return std::nullopt;
        const auto it = texts->constFind(QLatin1String(key));
        if (it == texts->cend())
            return std::nullopt;
        return colorFromHex(*it);
    };
    theme.backgroundColor = parsed("editor.background");
    theme.foregroundColor = parsed("editor.foreground");
    if (!theme.foregroundColor)
        theme.foregroundColor = parsed("foreground");
    if (!theme.foregroundColor)
        theme.foregroundColor = parsed("terminal.foreground");
    return theme;
}
