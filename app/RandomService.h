#pragma once
// The one entry for random integers that the developer tools can record and
// replay. Live: values come from the engine's source and each drawn value is
// reported to OnRandomCreat. Replay (after SetRandomList): values are taken
// from the recorded list in order, not reported, whatever the bounds; drawing
// from an empty list throws std::runtime_error
// "RandomService Exception no RandomList!". Main thread only; not locked.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/Delegate.h"

class RandomService {
public:
    using RandomHandel = engine::Delegate<void(int)>;

    static inline RandomHandel s_onRandomCreat;
    static inline bool s_isFixedRandom = false;
    static inline std::deque<int> s_randomList;

    static RandomHandel& OnRandomCreat() { return s_onRandomCreat; }

    // In [min, max) (see engine::Random::Range for max <= min).
    static int Range(int min, int max);
    static int GetRand(int min, int max) { return Range(min, max); }
    // In [min, max].
    static int GetRandReal(int min, int max);
    // v / 10000 with v in [0, 10000]; the integer v is what is recorded.
    static float Range01();

    // Switches to replay from these values for the rest of the process. The
    // values are copied in; GetRandomListCount tells how many are left.
    static void SetRandomList(std::vector<int> list);
    static int GetRandomListCount() { return static_cast<int>(s_randomList.size()); }
    static void DispatchRandom(int value);
    static int GetFixedRandom();

    // Back to live with no callback and no list (tests).
    static void ResetForTests();

    // A seeded linear congruential generator: seed = |(a * seed + b) mod c|,
    // product and sum wrapping in 32 bits, remainder with the dividend's sign.
    class FixRandom {
    public:
        explicit FixRandom(int seed) : m_RandomSeed(seed) {}
        void SetFixRandomSeed(int seed) { m_RandomSeed = seed; }
        void SetFixRandomParm(int a, int b, int c) {
            m_randomA = a;
            m_randomB = b;
            m_randomC = c;
        }
        // Throws std::invalid_argument when the modulus is 0.
        int GetFixRandom();
        // min when max - min <= 0 (the seed does not advance), else
        // min + GetFixRandom() mod (max - min).
        int Range(int min, int max);

        int m_RandomSeed;
        int m_randomA = 1103515245;
        int m_randomB = 12345;
        int m_randomC = 2147483647;
    };

private:
    static int Draw(std::int64_t min, std::int64_t max);
};
