/*
 * Draws integers from the engine's random source or, in replay, from the front of a recorded list.
 * Range and GetRandReal meet in Draw, while Range01 draws its own integer; both paths test the
 * replay flag first and report a live value before returning. FixRandom stands apart, advancing
 * its own seed without touching list or callback.
 */
#include "app/RandomService.h"

#include <limits>
#include <stdexcept>

#include "engine/Random.h"

int RandomService::Draw(std::int64_t min, std::int64_t max) {
    if (s_isFixedRandom) return GetFixedRandom();
    int value;
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // Reached when GetRandReal gets INT_MAX and passes 2147483648. With min 5, Range(4, INT_MAX)
    // yields 4 to 2147483646, and adding 1 gives 5 to 2147483647.
    if (max > kMax) {
        // [min, INT_MAX]: one lower and shifted (the full range misses INT_MAX only).
        value = min > kMin ? engine::Random::Range(static_cast<int>(min) - 1, kMax) + 1 : engine::Random::Range(kMin, kMax);
    } else {
        value = engine::Random::Range(static_cast<int>(min), static_cast<int>(max));
    }
    DispatchRandom(value);
    return value;
}

int RandomService::Range(int min, int max) { return Draw(min, max); }

int RandomService::GetRandReal(int min, int max) { return Draw(min, std::int64_t(max) + 1); }

float RandomService::Range01() {
    int v;
    if (s_isFixedRandom) {
        v = GetFixedRandom();
    } else {
        v = engine::Random::Range(0, 10001);
        DispatchRandom(v);
    }
    return static_cast<float>(v) / 10000.0f;
}

void RandomService::SetRandomList(std::vector<int> list) {
    // The new list replaces what was left of the old one. An empty list still turns replay on, so
    // the next draw throws.
    s_isFixedRandom = true;
    s_randomList.assign(list.begin(), list.end());
}

void RandomService::DispatchRandom(int value) {
    if (s_onRandomCreat) s_onRandomCreat.Invoke(value);
}

int RandomService::GetFixedRandom() {
    if (s_randomList.empty()) throw std::runtime_error("RandomService Exception no RandomList!");
    int v = s_randomList.front();
    s_randomList.pop_front();
    return v;
}

void RandomService::ResetForTests() {
    s_onRandomCreat.Clear();
    s_isFixedRandom = false;
    s_randomList.clear();
}

int RandomService::FixRandom::GetFixRandom() {
    if (m_randomC == 0) throw std::invalid_argument("FixRandom modulus is 0");
    auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_randomA) * static_cast<std::uint32_t>(m_RandomSeed) +
                                       static_cast<std::uint32_t>(m_randomB));
    // 64-bit remainder: same sign rule, and no overflow for INT_MIN % -1.
    std::int64_t r = std::int64_t(x) % std::int64_t(m_randomC);
    // The remainder is smaller in size than the modulus, so its absolute value fits an int. With
    // the default parameters, seed 1 becomes 1103515245 + 12345 = 1103527590.
    m_RandomSeed = static_cast<int>(r < 0 ? -r : r);
    return m_RandomSeed;
}

int RandomService::FixRandom::Range(int min, int max) {
    // The 64-bit difference cannot overflow, even from INT_MIN to INT_MAX. From seed 1, Range(5,
    // 12) has span 7 and gives 5 + 1103527590 % 7 = 9.
    std::int64_t span = std::int64_t(max) - min;
    if (span <= 0) return min;
    return static_cast<int>(min + GetFixRandom() % span);
}
