#pragma once

#include "Registry/Module.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The quick switcher's fuzzy matcher and ranking: pure functions over the tool registry, run on
// every key press with no caching (36 tools, two matches each).
namespace ModuleSwitcherRanking {

// The score of PATTERN in TEXT, or nothing when TEXT does not hold the pattern's characters in
// order. Both are lower-cased; matches are greedy and earliest. A match at the very start earns
// 15, each further character of an adjacent run earns five times the run's length so far, every
// match earns 1, and a text shorter than 50 characters earns 50 minus its length.
[[nodiscard]] std::optional<int> fuzzyMatch(const QString &pattern, const QString &text);

// When each tool was last opened (seconds since 1970), 0 for never.
using LastAccess = std::function<double(Module)>;
[[nodiscard]] double storedLastAccess(Module module);

// All 36 screens by last access and then title for an empty search; otherwise the screens whose
// title or description matches, by score (the title's, or the description's plus 10, whichever
// is larger), then last access, then title.
[[nodiscard]] std::vector<Module> filteredModules(const QString &searchText,
                                                  const LastAccess &lastAccess = storedLastAccess);

// The score filteredModules ranks MODULE by, or nothing when it is left out.
[[nodiscard]] std::optional<int> score(const QString &searchText, Module module);

} // namespace ModuleSwitcherRanking
