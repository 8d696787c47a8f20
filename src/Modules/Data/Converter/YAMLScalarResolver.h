#pragma once

#include "Modules/Data/Converter/DataValue.h"

#include <optional>
#include <string_view>

// The YAML 1.1 tags of plain scalars and the construction of their values, shared by the YAML
// reader (to type plain scalars) and the YAML writer (to quote strings that would read back as
// another type). Hand-written matchers equal to the resolver's regular expressions: a regular
// expression engine per scalar is far too slow for large documents.
namespace YAMLScalarResolver {

enum class Tag { str, boolean, integer, floating, merge, null, timestamp, value, binary, other };

// The tag of a plain scalar without an explicit tag: the first of bool, int, float, merge,
// null, timestamp and value whose expression matches the whole text, else str.
[[nodiscard]] Tag resolvePlain(std::string_view text);
// The tag named by an explicit tag text ("tag:yaml.org,2002:int" and the like).
[[nodiscard]] Tag fromTagName(std::string_view name);
// The value of a scalar of TAG, or nothing when the construction fails (the caller then keeps
// the text as a string). PLAIN tells whether the scalar was written without quotes.
[[nodiscard]] std::optional<DataValue> construct(Tag tag, std::string_view text, bool plain);

} // namespace YAMLScalarResolver
