#pragma once

#include "Modules/Data/Converter/DataEncoder.h"

// Writes a value tree as one YAML document through libyaml's emitter (default indentation and
// width, ASCII output, no document markers). A string or key whose plain form would read back
// as another type (true, 42, null, 012, no) is single-quoted; infinities and not-a-number are
// written .inf, -.inf and .nan so they read back as numbers.
class YAMLEncoderBridge final : public DataEncoder
{
public:
    [[nodiscard]] ConversionResult<std::string> encode(const DataValue &value) const override;
};
