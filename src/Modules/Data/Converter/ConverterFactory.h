#pragma once

#include "Modules/Data/Converter/ConversionError.h"
#include "Modules/Data/Converter/DataDecoder.h"
#include "Modules/Data/Converter/DataEncoder.h"
#include "Modules/Data/Converter/DataFormat.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>

// Pairs the reader of one format with the writer of another. Every conversion takes the same
// road: the whole text becomes a value tree, and the tree becomes the whole output text.
// Stateless: any number of conversions may run at once on different threads.
struct ConverterFactory
{
    DataFormat inputFormat = DataFormat::json;
    DataFormat outputFormat = DataFormat::yaml;

    [[nodiscard]] ConversionResult<QString> convert(const QString &text) const;
    [[nodiscard]] ConversionResult<std::string> convertUtf8(std::string_view text) const;

    [[nodiscard]] static std::unique_ptr<DataDecoder> makeDecoder(DataFormat format);
    [[nodiscard]] static std::unique_ptr<DataEncoder> makeEncoder(DataFormat format);
};
