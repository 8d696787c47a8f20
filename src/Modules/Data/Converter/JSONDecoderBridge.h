#pragma once

#include "Modules/Data/Converter/DataDecoder.h"

// Reads JSON whose top level is an object or an array. Objects keep the key order of the text
// at every level; a repeated key keeps its first position and its last value.
class JSONDecoderBridge final : public DataDecoder
{
public:
    [[nodiscard]] ConversionResult<DataValue> decode(std::string_view text) const override;
};
