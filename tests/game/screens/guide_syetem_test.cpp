/*
 * Checks that GuideSyetem hands out one shared instance which keeps its key between lookups, that
 * an instance set from outside takes its place, and that Next without a running guide leaves the
 * key alone.
 */
#include <gtest/gtest.h>

#include "game/screens/GuideSyetem.h"

class GuideSyetemTest : public ::testing::Test {
protected:
    // Drops the shared instance, so a key set in one test cannot reach the next.
    void TearDown() override { GuideSyetem::SetInstance(nullptr); }
};

TEST_F(GuideSyetemTest, InstanceIsCreatedOnceAndKeepsItsKey) {
    GuideSyetem* guide = GuideSyetem::Instance();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->m_currentGuideKey, "");
    guide->m_currentGuideKey = "3";
    EXPECT_EQ(GuideSyetem::Instance(), guide);
    EXPECT_EQ(GuideSyetem::s_instance.get(), guide);
    EXPECT_EQ(GuideSyetem::Instance()->m_currentGuideKey, "3");
    // A set instance is the one handed out.
    GuideSyetem::SetInstance(std::make_unique<GuideSyetem>());
    EXPECT_EQ(GuideSyetem::Instance(), GuideSyetem::s_instance.get());
    EXPECT_NE(GuideSyetem::Instance()->m_currentGuideKey, "3");
}

TEST_F(GuideSyetemTest, NextWithoutARunningGuideChangesNothing) {
    GuideSyetem* guide = GuideSyetem::Instance();
    // Setting a key does not by itself start the guide.
    guide->m_currentGuideKey = "6";
    guide->Next();
    EXPECT_FALSE(guide->IsStart());
    EXPECT_EQ(guide->m_currentGuideKey, "6");
}
