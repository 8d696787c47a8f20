#pragma once

#include "Modules/Data/Converter/DataDecoder.h"

// Reads a TOML document through toml++. Every table keeps the order in which its keys stand in
// the text (toml++ keeps its tables sorted; the source positions it records give the order
// back). Dates and times become their TOML text.
class TOMLDecoderBridge final : public DataDecoder
{
public:
    [[nodiscard]] ConversionResult<DataValue> decode(std::string_view text) const override;
};
