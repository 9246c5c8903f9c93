#pragma once
// The seeded generator of the RC4 key index and key:
// state = (state * a + c) % m in wrapping 32-bit arithmetic (the remainder
// takes the dividend's sign), a negative result negated. Defaults
// a = 1103515245, c = 12345, m = 2147483647. Single-threaded object.

#include <cstdint>

namespace SimpleNetCore {

class FixRandom {
public:
    explicit FixRandom(int32_t seed) : m_RandomSeed(seed) {}
    void SetFixRandomSeed(int32_t seed) { m_RandomSeed = seed; }
    void SetFixRandomParm(int32_t a, int32_t b, int32_t c) {
        m_randomA = a;
        m_randomB = b;
        m_randomC = c;
    }
    int32_t GetFixRandom();
    // minimum when minimum >= maximum (nothing drawn); else minimum + draw % (maximum - minimum).
    int32_t Range(int32_t minimum, int32_t maximum);
    int32_t Seed() const { return m_RandomSeed; }

private:
    int32_t m_RandomSeed;
    int32_t m_randomA = 1103515245;
    int32_t m_randomB = 12345;
    int32_t m_randomC = 2147483647;
};

}  // namespace SimpleNetCore
