#pragma once

#include "Modules/Data/Converter/ConversionError.h"
#include "Modules/Data/Converter/DataValue.h"

#include <string_view>

// A format reader: turns one whole UTF-8 text into a value tree. Made for one conversion.
class DataDecoder
{
public:
    virtual ~DataDecoder() = default;
    [[nodiscard]] virtual ConversionResult<DataValue> decode(std::string_view text) const = 0;
};
