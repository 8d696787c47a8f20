#pragma once

#include "Modules/Data/Converter/DataDecoder.h"

// Reads one YAML document through libyaml's parser. The composition of its events into values
// (anchors and aliases, mappings in document order, the YAML 1.1 types of plain scalars) is
// ours. Aliases are expanded; a document that would expand beyond a fixed budget of values is
// refused, so a handful of nested aliases cannot exhaust memory.
class YAMLDecoderBridge final : public DataDecoder
{
public:
    [[nodiscard]] ConversionResult<DataValue> decode(std::string_view text) const override;
};
