#pragma once

#include "Modules/Data/Converter/ConversionError.h"
#include "Modules/Data/Converter/DataValue.h"

#include <string>

// A format writer: turns a value tree into one whole UTF-8 text. Made for one conversion.
class DataEncoder
{
public:
    virtual ~DataEncoder() = default;
    [[nodiscard]] virtual ConversionResult<std::string> encode(const DataValue &value) const = 0;
};
