#include "engine/Random.h"

#include <random>

namespace engine {
namespace {
std::mt19937& Source() {
    static std::mt19937 rng(std::random_device{}());
    return rng;
}
}  // namespace

int Random::Range(int min, int max) {
    if (min == max) return min;
    std::int64_t lo = min, hi = max;
    // Half-open on the side of max, whichever way round the bounds are.
    if (lo < hi) return static_cast<int>(std::uniform_int_distribution<std::int64_t>(lo, hi - 1)(Source()));
    return static_cast<int>(std::uniform_int_distribution<std::int64_t>(hi + 1, lo)(Source()));
}

void Random::InitState(std::uint32_t seed) { Source().seed(seed); }

}  // namespace engine
