#pragma once

#include "Modules/Data/Converter/DataEncoder.h"

// The converter's CSV writer: an object, or an array of objects, as comma-separated lines with a
// header of the union of the flat keys in order of first appearance. Nested values are left out;
// null is an empty cell. Fields are quoted as RFC 4180 asks (comma, double quote, line feed,
// carriage return), and also when white space at an end would otherwise be trimmed on reading.
class CSVEncoderBridge final : public DataEncoder
{
public:
    [[nodiscard]] ConversionResult<std::string> encode(const DataValue &value) const override;

    [[nodiscard]] static std::string escape(std::string_view field);
};
