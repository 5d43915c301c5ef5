#pragma once

#include <cstdint>

// The program's one uniform random source, seeded once from the operating
// system's entropy; tests may seed it to replay a draw.
namespace RandomSource {
void seed(std::uint64_t seed);
// A uniformly distributed integer in [0, count - 1]; count must be >= 1.
int index(int count);
// A uniformly distributed integer in [0, bound - 1]; bound must be >= 1.
std::uint64_t below(std::uint64_t bound);
} // namespace RandomSource
