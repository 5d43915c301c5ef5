/*
 * One 64-bit Mersenne Twister, built on first use from four random_device values, serves every
 * draw; seed() replaces its state so later draws repeat.
 */
#include "core/support/RandomSource.h"

#include <random>

namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    return e;
}
} // namespace

namespace RandomSource {
void seed(std::uint64_t seed) {
    engine().seed(seed);
}
int index(int count) {
    // uniform_int_distribution bounds are inclusive, hence the minus one: a count of 6 gives 0 to
    // 5.
    std::uniform_int_distribution<int> dist(0, count - 1);
    return dist(engine());
}
std::uint64_t below(std::uint64_t bound) {
    std::uniform_int_distribution<std::uint64_t> dist(0, bound - 1);
    return dist(engine());
}
} // namespace RandomSource
