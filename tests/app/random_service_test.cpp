/*
 * Tests two sources of random numbers. The static RandomService either draws live, reporting the
 * drawn integers to its callbacks, or replays a recorded list; FixRandom is a seeded generator
 * whose sequence can be worked out by hand. The service's mode, list and callbacks are shared
 * static state, so the fixture resets it before and after a test. Reported values are in the form
 * that replay takes, which is why Range01 passes through an integer out of 10000.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/RandomService.h"

namespace {

class RandomServiceTest : public ::testing::Test {
protected:
    void SetUp() override { RandomService::ResetForTests(); }
    void TearDown() override { RandomService::ResetForTests(); }

    void Record() {
        // The fixture's address is the key that Remove uses later. The lambda writes into the
        // fixture, so it must not be called once the fixture is gone.
        RandomService::OnRandomCreat().Add(this, [this](int v) { m_reported.push_back(v); });
    }
    std::vector<int> m_reported;
};

std::string NoListMessage() {
    try {
        RandomService::Range(0, 1);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no failure";
}

TEST_F(RandomServiceTest, ReplayTakesRecordedValuesInOrderWithoutReporting) {
    Record();
    RandomService::SetRandomList({5, 9});
    // Replay ignores the bounds: 5 comes back although the range ends before 3.
    EXPECT_EQ(RandomService::Range(0, 3), 5);
    EXPECT_EQ(RandomService::GetRandomListCount(), 1);
    EXPECT_EQ(RandomService::GetRandReal(1, 2), 9);
    EXPECT_EQ(RandomService::GetRandomListCount(), 0);
    // A used-up list does not switch the service back to live draws.
    EXPECT_EQ(NoListMessage(), "RandomService Exception no RandomList!");
    EXPECT_TRUE(m_reported.empty());
}

TEST_F(RandomServiceTest, ReplayOfRange01DividesTheRecordedInteger) {
    RandomService::SetRandomList({2500, 10000, 0});
    EXPECT_FLOAT_EQ(RandomService::Range01(), 0.25f);
    EXPECT_FLOAT_EQ(RandomService::Range01(), 1.0f);
    EXPECT_FLOAT_EQ(RandomService::Range01(), 0.0f);
    EXPECT_THROW(RandomService::Range01(), std::runtime_error);
    EXPECT_THROW(RandomService::GetFixedRandom(), std::runtime_error);
}

TEST_F(RandomServiceTest, LiveDrawsReportExactlyTheDrawnValues) {
    Record();
    std::vector<int> drawn;
    for (int i = 0; i < 50; ++i) {
        drawn.push_back(RandomService::Range(-3, 4));
        drawn.push_back(RandomService::GetRand(10, 12));
        drawn.push_back(RandomService::GetRandReal(1, 2));
        float f = RandomService::Range01();
        ASSERT_FALSE(m_reported.empty());
        // The integer is what gets reported; a reported 2500 means the caller received 0.25.
        EXPECT_FLOAT_EQ(f, m_reported.back() / 10000.0f);
        drawn.push_back(m_reported.back());
    }
    EXPECT_EQ(m_reported, drawn);
}

TEST_F(RandomServiceTest, LiveDrawsStayInTheirBounds) {
    std::set<int> seenReal;
    for (int i = 0; i < 400; ++i) {
        int r = RandomService::Range(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
        int real = RandomService::GetRandReal(1, 2);
        EXPECT_TRUE(real == 1 || real == 2);
        seenReal.insert(real);
        float f = RandomService::Range01();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        // The upper bound is included, so adding one to it here would overflow an int.
        EXPECT_GE(RandomService::GetRandReal(INT_MAX - 1, INT_MAX), INT_MAX - 1);
    }
    EXPECT_EQ(seenReal.size(), 2u);
    // An empty range gives its lower bound.
    EXPECT_EQ(RandomService::Range(7, 7), 7);
}

TEST_F(RandomServiceTest, RemovedCallbackIsNotCalled) {
    Record();
    RandomService::OnRandomCreat().Remove(this);
    RandomService::Range(0, 10);
    EXPECT_TRUE(m_reported.empty());
}

TEST(FixRandom, FollowsTheLinearCongruentialRule) {
    RandomService::FixRandom r(1);
    EXPECT_EQ(r.GetFixRandom(), 1103527590);  // 1103515245 * 1 + 12345
    // The next product wraps to -1770082073; the remainder keeps its sign, then |.|.
    EXPECT_EQ(r.GetFixRandom(), 1770082073);
    // The seed keeps the absolute value, so the next step starts from a positive number.
    EXPECT_EQ(r.m_RandomSeed, 1770082073);

    r.SetFixRandomParm(-3, 0, 7);
    r.SetFixRandomSeed(5);
    EXPECT_EQ(r.GetFixRandom(), 1);  // -15 mod 7 = -1
    // A modulus of 0 is rejected before it can divide.
    r.SetFixRandomParm(1, 0, 0);
    EXPECT_THROW(r.GetFixRandom(), std::invalid_argument);
}

TEST(FixRandom, EmptyRangeGivesMinWithoutAdvancing) {
    RandomService::FixRandom r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 3), 5);
    EXPECT_EQ(r.m_RandomSeed, 1);
    // 1103527590 ends in 0, so the remainder is 0 and the result is 10.
    EXPECT_EQ(r.Range(10, 20), 10 + 1103527590 % 10);
}

}  // namespace
