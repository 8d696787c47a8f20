#pragma once

#include "Modules/Data/Converter/DataEncoder.h"

// Writes a value tree as an XML document under one element named "root": an object's entries
// become child elements, an array's items "item" elements, scalars element text; one tab per
// level. A key that is not an XML name is written in the _xHHHH_ form for each character an
// XML name cannot hold (an empty key as "_"). An "@attributes" object of scalars becomes the
// element's attributes and a lone "#text" its text, so documents read from XML come back as
// they were. Text holding a character XML 1.0 cannot carry at all (most control characters)
// fails, rather than producing a document that does not parse.
class XMLEncoderBridge final : public DataEncoder
{
public:
    [[nodiscard]] ConversionResult<std::string> encode(const DataValue &value) const override;

    // KEY as an XML name, escaped where it cannot be one.
    [[nodiscard]] static std::string elementName(std::string_view key);
};
