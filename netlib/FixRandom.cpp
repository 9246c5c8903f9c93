#include "netlib/FixRandom.h"

namespace SimpleNetCore {

int32_t FixRandom::GetFixRandom() {
    // Multiply and add in unsigned arithmetic so the wrap is defined.
    int32_t v = int32_t(uint32_t(m_RandomSeed) * uint32_t(m_randomA) + uint32_t(m_randomB));
    int32_t r = m_randomC > 0 ? int32_t(int64_t(v) % m_randomC) : v;
    if (r < 0) r = int32_t(-int64_t(r));  // |r| < m, so this never overflows for m > 0
    m_RandomSeed = r;
    return r;
}

int32_t FixRandom::Range(int32_t minimum, int32_t maximum) {
    if (minimum >= maximum) return minimum;
    int64_t span = int64_t(maximum) - minimum;
    return int32_t(minimum + int64_t(GetFixRandom()) % span);
}

}  // namespace SimpleNetCore
