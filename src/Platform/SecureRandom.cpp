#include "Platform/SecureRandom.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace SecureRandom {

namespace {

void fill(void *buffer, std::size_t length)
{
    auto *bytes = static_cast<unsigned char *>(buffer);
    while (length > 0) {
        const ssize_t count = ::getrandom(bytes, length, 0);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // No secure source at all: better to stop than to hand out guessable passwords.
            std::abort();
        }
        bytes += count;
        length -= std::size_t(count);
    }
}

} // namespace

std::uint32_t uniform(std::uint32_t upperBound)
{
    if (upperBound <= 1)
        return 0;
    // The largest multiple of upperBound that fits: 2^32 - (2^32 mod upperBound).
    const std::uint32_t rejectFrom = std::uint32_t(0) - (std::uint32_t(0) - upperBound) % upperBound;
    while (true) {
        std::uint32_t value = 0;
        fill(&value, sizeof value);
        if (rejectFrom == 0 || value < rejectFrom)
            return value % upperBound;
    }
}

std::uint64_t next64()
{
    std::uint64_t value = 0;
    fill(&value, sizeof value);
    return value;
}

} // namespace SecureRandom
