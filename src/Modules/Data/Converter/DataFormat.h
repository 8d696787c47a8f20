#pragma once

#include <QString>

#include <array>
#include <optional>

// The converter's five formats, in picker order. A format is stored and compared by its raw
// value ("JSON", "YAML", "XML", "TOML", "CSV"), matched exactly.
enum class DataFormat { json, yaml, xml, toml, csv };

namespace DataFormats {

inline constexpr std::array<DataFormat, 5> allCases
    = {DataFormat::json, DataFormat::yaml, DataFormat::xml, DataFormat::toml, DataFormat::csv};

[[nodiscard]] QString rawValue(DataFormat format);
// Nothing for any text that is not exactly one of the five raw values.
[[nodiscard]] std::optional<DataFormat> fromRawValue(const QString &raw);
// The raw value in lower case: the syntax name of a pane and the extension of a saved file.
[[nodiscard]] QString syntaxName(DataFormat format);
[[nodiscard]] QString fileExtension(DataFormat format);

} // namespace DataFormats
