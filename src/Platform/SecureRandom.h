#pragma once

#include <cstdint>

// Draws from the kernel's cryptographically secure generator (getrandom). Any thread.
namespace SecureRandom {

// A uniform integer in [0, upperBound), without modulo bias: values from the incomplete last
// span of the 32-bit range are drawn again. upperBound must be at least 1.
[[nodiscard]] std::uint32_t uniform(std::uint32_t upperBound);
// 64 random bits.
[[nodiscard]] std::uint64_t next64();

} // namespace SecureRandom
