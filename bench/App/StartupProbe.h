#pragma once

// Shared by the two start-up probes: once the first window of CLASS_NAME (any top-level window
// when empty) has been exposed and painted, prints the CLOCK_MONOTONIC time in nanoseconds on
// standard output and ends the process. The benchmark started the process and knows when.
void installFirstWindowProbe(const char *className);
