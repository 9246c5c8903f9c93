// End to end: a tap at "Button_Login_TapTap" signs a player in through the
// login platform and the local account and game servers; the short fade
// enters GameStatus, whose hall opens both bars with the player's gold, level
// and fame; a returning player's guide resumes at its saved step.
#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "engine/ui/Text.h"

using namespace screenstest;

namespace {

class SignInEndToEndTest : public SignInFixture {
protected:
    static std::string TextOf(const char* window, const char* child) {
        UIWindowBase* w = UIManager::GetUI(window);
        return w ? w->GetText(child)->text() : std::string("<no ") + window + ">";
    }
    // Signs in by tap and waits for the hall with both bars.
    void SignInToTheHall() {
        EnterMain();
        ASSERT_TRUE(TapLogin());
        ASSERT_TRUE(Until([] {
            return InGame() && UIManager::GetUI("MajorGameWindow") && UIManager::GetUI("MajorTopWindow") &&
                   UIManager::GetUI("MajorBottomWindow");
        }));
        Frames(30);  // the fade-out
        EXPECT_EQ(m_log.Errors(), std::vector<std::string>{});
    }
    void ExpectBarsShow(int64_t gold, int level, int64_t fame) {
        EXPECT_EQ(TextOf("MajorTopWindow", "Text_Gold"), std::to_string(gold));
        EXPECT_EQ(TextOf("MajorTopWindow", "Text_Level"), std::to_string(level) + "级展馆");
        EXPECT_EQ(TextOf("MajorTopWindow", "Text_Fame_Exp"), std::to_string(fame));
        EXPECT_EQ(TextOf("MajorGameWindow", "Text_Level"), std::to_string(level) + "级");
    }
};

}  // namespace

TEST_F(SignInEndToEndTest, ANewPlayerTapsInAndTheHallShowsItsGoldLevelAndFame) {
    StartServers();
    SignInToTheHall();
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f, 1.0f}));
    EXPECT_EQ(sliderSeen, progress);
    EXPECT_EQ(UIManager::GetUI("LoginWindow"), nullptr);
    const int64_t gold = servers->game.Rules().initGold;
    EXPECT_EQ(PlayerStorage::Instance()->Gold(), gold);
    ExpectBarsShow(gold, 1, PlayerStorage::Instance()->Exp());
    EXPECT_EQ(GuideSyetem::Instance()->CurrentGuideKey(), "1");
}

TEST_F(SignInEndToEndTest, AReturningPlayerSeesItsOwnValuesAndResumesTheGuideAtTheSavedStep) {
    peers::GamePlayer back;
    back.roleId = 5151;
    back.role.Name = "returning";
    back.role.Gold = 98765;
    back.role.Exp = 4321;
    back.role.Level = 2;
    back.role.Guide = 7;  // saved after the promotion result: resumes at the reward step "8"
    StartServers({back}, {peers::AccountSeed{"taptap-returning", "", "returning", 5151}});
    engine::TapTapLogin::ScriptUser("taptap-returning");
    SignInToTheHall();
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.45f, 0.6f, 0.9f, 1.0f}));
    ExpectBarsShow(98765, 2, 4321);
    ASSERT_TRUE(GuideSyetem::Instance()->IsStart());
    EXPECT_EQ(GuideSyetem::Instance()->CurrentGuideKey(), "8");
    ASSERT_NE(UIManager::GetUI("GuideWindow"), nullptr);
    EXPECT_EQ(TextOf("GuideWindow", "Text_tip"), "扩建完成，点击领取奖励");
}
