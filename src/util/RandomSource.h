#pragma once

#include <cstdint>

// The program's one uniform random source, seeded once from the operating
// system's entropy; tests may seed it to replay a draw.
namespace RandomSource {
void Seed(std::uint64_t seed);
// A uniformly distributed integer in [0, count - 1]; count must be >= 1.
int Index(int count);
} // namespace RandomSource
