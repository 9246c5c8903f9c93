#pragma once
// The engine's random source. Main thread only.

#include <cstdint>

namespace engine {

class Random {
public:
    // Uniform in [min, max); min when max == min; in (max, min] when max < min.
    static int Range(int min, int max);
    // Reseeds the source.
    static void InitState(std::uint32_t seed);
};

}  // namespace engine
