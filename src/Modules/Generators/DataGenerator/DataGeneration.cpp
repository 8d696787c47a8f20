#include "Modules/Generators/DataGenerator/DataGeneration.h"

#include "Extensions/StringExtensions.h"
#include "Modules/Generators/DataGenerator/FakeDataGenerator.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace DataGeneration {

namespace {

// RFC 2606 keeps example.com for examples.
const QString kURLPrefix = QStringLiteral("https://example.com/");

// Into UTF-16 units of a standard string, whose one-unit appends are inline.
void appendJSONString(std::u16string &out, const QString &text)
{
    out += u'"';
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'/':
            out += u"\\/";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\b':
            out += u"\\b";
            break;
        case u'\f':
            out += u"\\f";
            break;
        default:
            if (unit < 0x20) {
                static constexpr char16_t digits[] = u"0123456789abcdef";
                out += u"\\u00";
                out += digits[unit >> 4];
                out += digits[unit & 0xF];
            } else {
                out += unit;
            }
        }
    }
    out += u'"';
}

} // namespace

QString rawValue(OutputFormat format)
{
    return format == OutputFormat::csv ? QStringLiteral("CSV") : QStringLiteral("JSON");
}

OutputFormat outputFormatFor(QStringView raw)
{
    return raw == u"CSV" ? OutputFormat::csv : OutputFormat::json;
}

QString key(const Field &field, qsizetype index)
{
    if (!field.name.isEmpty())
        return field.name;
    return QStringLiteral("Field") + QString::number(index + 1);
}

QString shortestDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const bool tiny = value != 0 && std::fabs(value) < 1e-4;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      tiny ? std::chars_format::scientific
                                           : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!tiny && !text.contains(u'.'))
        text += QLatin1String(".0");
    return text;
}

QString formatDate(double seconds, bool includeTime)
{
    // The C library's local time: the system's zone, as QDateTime's would be, without Qt
    // looking the zone up again for every value.
    const std::time_t unix
        = std::time_t(std::floor(seconds + FieldSettings::kReferenceDateUnixSeconds));
    std::tm parts = {};
    if (!::localtime_r(&unix, &parts))
        return {};
    char buffer[48];
    const int length = includeTime
        ? std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d",
                        parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                        parts.tm_min, parts.tm_sec)
        : std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts.tm_year + 1900,
                        parts.tm_mon + 1, parts.tm_mday);
    return QString::fromLatin1(buffer, std::clamp(length, 0, int(sizeof buffer) - 1));
}

std::optional<QString> value(const Field &field, FakeDataGenerator &generator)
{
    using namespace FieldSettings;
    switch (field.type) {
    case FieldType::uuid:
        return generator.uuid();
    case FieldType::name:
        if (const auto *name = std::get_if<Name>(&field.settings)) {
            switch (name->format) {
            case NameFormat::full:
                return generator.firstName() + u' ' + generator.lastName();
            case NameFormat::first:
                return generator.firstName();
            case NameFormat::last:
                return generator.lastName();
            }
        }
        return std::nullopt;
    case FieldType::email:
        return generator.email();
    case FieldType::boolean:
        return generator.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::url:
        return kURLPrefix + generator.loremWord();
    case FieldType::number:
        if (const auto *number = std::get_if<Number>(&field.settings);
            number && number->min <= number->max)
            return QString::number(generator.integer(number->min, number->max));
        return QStringLiteral("0");
    case FieldType::date:
        if (const auto *date = std::get_if<Date>(&field.settings)) {
            const double span = std::max(0.0, date->range.end - date->range.start);
            return formatDate(date->range.start + generator.real(span), date->includeTime);
        }
        return std::nullopt;
    case FieldType::location:
        if (const auto *location = std::get_if<Location>(&field.settings)) {
            switch (location->format) {
            case LocationFormat::fullAddress:
                return generator.streetAddressWithSecondary();
            case LocationFormat::street:
                return generator.streetName();
            case LocationFormat::city:
                return generator.city();
            case LocationFormat::state:
                return generator.state();
            case LocationFormat::country:
                return generator.country();
            case LocationFormat::zip:
                return generator.postcode();
            case LocationFormat::latitudeLongitude: {
                const double latitude = generator.latitude();
                return shortestDouble(latitude) + QLatin1String(", ")
                    + shortestDouble(generator.longitude());
            }
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QList<Row> generateRows(const QList<Field> &fields, qint64 rowCount, FakeDataGenerator &generator)
{
    // The zone is read once per run; the dates then use the C library's local time.
    ::tzset();
    QList<QString> keys;
    keys.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        keys.append(key(fields.at(i), i));
    QList<Row> rows;
    rows.reserve(qsizetype(std::max<qint64>(0, rowCount)));
    for (qint64 r = 0; r < rowCount; ++r) {
        Row row;
        row.reserve(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            std::optional<QString> text = value(fields.at(i), generator);
            if (!text)
                continue;
            auto existing = std::find_if(row.begin(), row.end(),
                                         [&](const auto &entry) { return entry.first == keys[i]; });
            if (existing != row.end())
                existing->second = std::move(*text);
            else
                row.append({keys[i], std::move(*text)});
        }
        rows.append(std::move(row));
    }
    return rows;
}

QString renderJSON(const QList<Row> &rows)
{
    std::u16string compact;
    compact.reserve(std::size_t(rows.size()) * 256);
    compact += u'[';
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            compact += u',';
        compact += u'{';
        const Row &row = rows.at(r);
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                compact += u',';
            appendJSONString(compact, row.at(i).first);
            compact += u':';
            appendJSONString(compact, row.at(i).second);
        }
        compact += u'}';
    }
    compact += u']';
    return StringExtensions::formattedJSON(
        QString::fromUtf16(compact.data(), qsizetype(compact.size())));
}

QString csvField(const QString &text)
{
    const bool needsQuotes = text.contains(u',') || text.contains(u'"') || text.contains(u'\n')
        || text.contains(u'\r');
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

QString renderCSV(const QList<Field> &fields, const QList<Row> &rows)
{
    QStringList keys;
    for (qsizetype i = 0; i < fields.size(); ++i)
        keys.append(key(fields.at(i), i));
    QStringList lines;
    lines.reserve(rows.size() + 1);
    QStringList cells;
    for (const QString &k : keys)
        cells.append(csvField(k));
    lines.append(cells.join(u','));
    for (const Row &row : rows) {
        cells.clear();
        for (const QString &k : keys) {
            auto found = std::find_if(row.begin(), row.end(),
                                      [&](const auto &entry) { return entry.first == k; });
            cells.append(found == row.end() ? QString() : csvField(found->second));
        }
        lines.append(cells.join(u','));
    }
    return lines.join(u'\n');
}

QString render(const QList<Field> &fields, const QList<Row> &rows, OutputFormat format)
{
    return format == OutputFormat::csv ? renderCSV(fields, rows) : renderJSON(rows);
}

} // namespace DataGeneration
