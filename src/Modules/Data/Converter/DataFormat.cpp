#include "Modules/Data/Converter/DataFormat.h"

namespace DataFormats {

QString rawValue(DataFormat format)
{
    switch (format) {
    case DataFormat::json:
        return QStringLiteral("JSON");
    case DataFormat::yaml:
        return QStringLiteral("YAML");
    case DataFormat::xml:
        return QStringLiteral("XML");
    case DataFormat::toml:
        return QStringLiteral("TOML");
    case DataFormat::csv:
        return QStringLiteral("CSV");
    }
    return {};
}

std::optional<DataFormat> fromRawValue(const QString &raw)
{
    for (DataFormat format : allCases)
        if (rawValue(format) == raw)
            return format;
    return std::nullopt;
}

QString syntaxName(DataFormat format)
{
    return rawValue(format).toLower();
}

QString fileExtension(DataFormat format)
{
    return rawValue(format).toLower();
}

} // namespace DataFormats
