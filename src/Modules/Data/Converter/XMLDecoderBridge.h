#pragma once

#include "Modules/Data/Converter/DataDecoder.h"

// Reads an XML document through pugixml into objects: attributes under "@attributes", a leaf's
// text under "#text" (or the bare text for a leaf without attributes), repeated child elements
// gathered into an array. The root element's own name is not kept. No entity beyond the
// predefined ones and character references is expanded.
class XMLDecoderBridge final : public DataDecoder
{
public:
    [[nodiscard]] ConversionResult<DataValue> decode(std::string_view text) const override;
};
