#pragma once

namespace testing_support {

// Instrumented (sanitizer) builds run several times slower. A time budget that a test hands to
// the code and expects the work to finish within is multiplied by this.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kTimeBudgetScale = 4;
#else
inline constexpr int kTimeBudgetScale = 1;
#endif

} // namespace testing_support
