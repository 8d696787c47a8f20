#pragma once

#include "Modules/Data/Converter/DataDecoder.h"

#include <functional>
#include <string>
#include <vector>

// The converter's CSV reader: comma-separated records, the first naming the columns, each
// further record an object of strings. Quoted fields follow RFC 4180 (they may hold commas,
// line breaks and doubled quotes, and keep their text exactly); unquoted text is trimmed of
// white space; blank records are dropped. Never fails.
class CSVDecoderBridge final : public DataDecoder
{
public:
    [[nodiscard]] ConversionResult<DataValue> decode(std::string_view text) const override;

    // The records of TEXT, each a list of fields, blank records dropped.
    [[nodiscard]] static std::vector<std::vector<std::string>> parseRecords(std::string_view text);
    // The same, handing each record to SINK as it is read (the fields may be moved from).
    static void forEachRecord(std::string_view text,
                              const std::function<void(std::vector<std::string> &)> &sink);
    // TEXT without the tabs and Unicode space separators at its two ends.
    [[nodiscard]] static std::string_view trimWhiteSpace(std::string_view text);
};
