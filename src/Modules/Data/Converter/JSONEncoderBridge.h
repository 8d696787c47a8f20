#pragma once

#include "Modules/Data/Converter/DataEncoder.h"

// Writes indented JSON (two spaces, ": " after keys, no line break at the end). Numbers are the
// shortest text that reads back as the same double; infinities and not-a-number, which JSON
// cannot spell, are written as the strings "inf", "-inf" and "nan". Never fails.
class JSONEncoderBridge final : public DataEncoder
{
public:
    [[nodiscard]] ConversionResult<std::string> encode(const DataValue &value) const override;

    // The quoted-string body of TEXT: backslash, double quote, line feed, carriage return and
    // the other control characters escaped; everything else as it is.
    static void escape(std::string_view text, std::string &out);
};
