#pragma once

// Nesting deeper than this is refused by every reader, so a hostile document cannot exhaust the
// stack of the reader or of the writer that follows it.
inline constexpr int kConverterMaxDepth = 512;
