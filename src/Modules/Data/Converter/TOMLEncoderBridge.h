#pragma once

#include "Modules/Data/Converter/DataEncoder.h"

// Renders an object as TOML: a table's plain entries first as key = value lines, its
// sub-objects after them as [dotted.path] sections. Strings are literal ('...') when they can
// be, basic ("...") otherwise; keys that are not bare keys are written as quoted keys. An array
// that holds only objects is an array of tables, one [[path]] section per object, among the
// sub-tables in the tree's order; other arrays are one line, with objects inside them written
// as inline tables ({ a = 1 }).
class TOMLEncoderBridge final : public DataEncoder
{
public:
    [[nodiscard]] ConversionResult<std::string> encode(const DataValue &value) const override;

    // A string as a TOML literal or basic string.
    [[nodiscard]] static std::string escape(std::string_view text);
    // A key as it may stand in TOML: bare when it can be, else a quoted basic string.
    [[nodiscard]] static std::string key(std::string_view text);
};
