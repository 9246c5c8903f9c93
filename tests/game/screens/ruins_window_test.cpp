// The ruins through taps: prices and their colours, the gold check before
// anything is sent, the chance popup, and the excavation request as the game
// server receives it.
#include <gtest/gtest.h>

#include "ExcavationFixture.h"
#include "engine/ui/Graphic.h"
#include "game/screens/RuinsWindow.h"

using namespace screenstest;

namespace {

// ColorOf and Sprite read from RuinsWindow by child name, so the window must exist when they are
// called. NoticeTexts lists the notices given so far, including those that have already left the
// screen.
class RuinsWindowTest : public ExcavationFixture {
protected:
    engine::Color ColorOf(const std::string& child) {
        return UIManager::GetUI("RuinsWindow")->GetText(child)->color();
    }
    std::string Sprite(const std::string& child) {
        return UIManager::GetUI("RuinsWindow")->GetImage(child)->sprite();
    }
    std::vector<std::string> NoticeTexts() const {
        std::vector<std::string> out;
        for (const auto& n : TipsHelper::Instance()->Notices()) out.push_back(n.content);
        return out;
    }
};

}  // namespace

TEST_F(RuinsWindowTest, ShowsTheLabelsAndColoursThePricesByGoldOnOpen) {
    SignInWithGold(1000);
    struct Case {
        std::int64_t gold;
        bool singleRed, multipleRed;
    } cases[] = {{99, true, true}, {100, false, true}, {899, false, true}, {900, false, false}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        server->Push("sGoldUpdate", {{"currentGold", c.gold}, {"variance", 0}});
        // The gold must have arrived before the ruins are entered, because the colours are set as
        // the window opens.
        ASSERT_TRUE(PumpUntil([&] { return player->Gold() == c.gold; }));
        Enter("RuinsStatus");
        UIWindowBase* w = Open("RuinsWindow");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(TextOf(w, "Text_Excavate_Single"), "发掘一次");
        EXPECT_EQ(TextOf(w, "Text_Excavate_Multiple"), "发掘十次");
        EXPECT_EQ(TextOf(w, "Text_Chance"), "遗址");
        EXPECT_EQ(ColorOf("Text_Cost_Single"), c.singleRed ? CommonDefinde::TextRed : engine::Color::black());
        EXPECT_EQ(ColorOf("Text_Cost_Multiple"), c.multipleRed ? CommonDefinde::TextRed : engine::Color::black());
        // Leaving for another status closes the ruins, so the next round opens the window anew and
        // colours the prices again.
        Enter("RelicLootStatus");
    }
    // While the window stays open the colours stay as they were.
    Enter("RuinsStatus");
    server->Push("sGoldUpdate", {{"currentGold", 5000}, {"variance", 5000}});
    ASSERT_TRUE(PumpUntil([&] { return player->Gold() == 5000; }));
    // The window was opened with 0 gold. Now 5000 would pay for both, yet the price stays red
    // until the next opening.
    EXPECT_EQ(ColorOf("Text_Cost_Single"), CommonDefinde::TextRed);
}

TEST_F(RuinsWindowTest, GoldShortOfTheTenPriceShowsTheNoticeAndSendsNothing) {
    // Exactly the price of one and short of the 900 for ten, so the same player meets both
    // outcomes.
    SignInWithGold(100);
    Enter("RuinsStatus");
    ASSERT_NE(Tap("Normal/RuinsWindow/Button_Excavate_Multiple"), nullptr);
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"金币不足"});
    EXPECT_FLOAT_EQ(TipsHelper::Instance()->Notices().back().time, 0.75f);
    EXPECT_EQ(Open("LoadingWindow"), nullptr);
    EXPECT_TRUE(Received("cExcavate").empty());

    // The price itself is enough for one (once the notice has gone and input is back).
    Frames(60);
    EXPECT_EQ(Open("MessageTipsWindow"), nullptr);
    EXPECT_TRUE(engine::EventSystem::IsEnabled());
    ASSERT_NE(Tap("Normal/RuinsWindow/Button_Excavate_Single"), nullptr);
    ASSERT_TRUE(WaitReceived("cExcavate", 1));
    EXPECT_EQ(Received("cExcavate"), std::vector<std::string>{"cExcavate 1"});
    // Still the one notice from the first tap: gold equal to the price raises none.
    EXPECT_EQ(NoticeTexts().size(), 1u);
}

TEST_F(RuinsWindowTest, GuideStepAdvancesOnlyForItsOwnExcavation) {
    SignInWithGold(5000);
    Enter("RuinsStatus");
    GuideSyetem::Instance()->m_currentGuideKey = "3";
    // Step 3 belongs to the single excavation, so the ten button excavates without moving the
    // guide.
    Tap("Normal/RuinsWindow/Button_Excavate_Multiple");
    ASSERT_TRUE(WaitReceived("cExcavate", 1));
    // Waiting for the cards gives a wrongly sent guide update time to reach the server before the
    // list is checked.
    ASSERT_TRUE(WaitStatus("RelicLootStatus"));
    EXPECT_TRUE(Received("cGuideUpdate").empty());

    Enter("RuinsStatus");
    // Set again after the ruins are entered, so that the tap surely meets step 3. The step sent
    // for it is 6, so the next step is not simply the key plus one.
    GuideSyetem::Instance()->m_currentGuideKey = "3";
    ASSERT_NE(Tap("Normal/RuinsWindow/Button_Excavate_Single"), nullptr);
    ASSERT_TRUE(WaitReceived("cGuideUpdate", 1)) << testing::PrintToString(server->RequestTexts()) << GuideSyetem::Instance()->m_currentGuideKey;
    EXPECT_EQ(Received("cGuideUpdate"), std::vector<std::string>{"cGuideUpdate 6"});
    EXPECT_EQ(player->Guide(), 6);
    // The update follows the excavation it belongs to.
    const auto all = server->RequestTexts();
    EXPECT_EQ(all.back(), "cGuideUpdate 6");
    // The last two requests are compared by position, which checks their order and not just that
    // both were sent.
    EXPECT_EQ(all[all.size() - 2], "cExcavate 1");
}

TEST_F(RuinsWindowTest, ChancePopupShowsTheRatesAndTogglesTheButton) {
    SignInWithGold(1000);
    Enter("RuinsStatus");
    // The button's sprite tells whether the popup is open: the filled one while it is closed,
    // toggle_red_bg while it is open.
    EXPECT_EQ(Sprite("Button_Chance"), "toggle_red_fill");
    Tap("Normal/RuinsWindow/Button_Chance");
    UIWindowBase* chance = Open("RelicChanceWindow");
    ASSERT_NE(chance, nullptr);
    EXPECT_EQ(Sprite("Button_Chance"), "toggle_red_bg");
    EXPECT_EQ(TextOf(chance, "Text_Golden"), "极品");
    EXPECT_EQ(TextOf(chance, "Text_Purple"), "珍品");
    EXPECT_EQ(TextOf(chance, "Text_Blue"), "精品");
    EXPECT_EQ(TextOf(chance, "Text_Green"), "良品");
    // The four rates add up to 100: 5, 15, 30 and 50.
    EXPECT_EQ(chance->GetAdvancedText("Text_Golden_Chance (Advanced)")->text(), "5%");
    EXPECT_EQ(chance->GetAdvancedText("Text_Purple_Chance (Advanced)")->text(), "15%");
    EXPECT_EQ(chance->GetAdvancedText("Text_Blue_Chance (Advanced)")->text(), "30%");
    EXPECT_EQ(chance->GetAdvancedText("Text_Green_Chance (Advanced)")->text(), "50%");

    Tap("PopUp/RelicChanceWindow/Button_Close");
    EXPECT_EQ(Open("RelicChanceWindow"), nullptr);
    EXPECT_EQ(Sprite("Button_Chance"), "toggle_red_fill");
    // Shows that the server did record requests, so the empty cExcavate list below means that none
    // was sent.
    EXPECT_TRUE(server->RequestTexts().size() > 0);
    EXPECT_TRUE(Received("cExcavate").empty());
}

TEST_F(RuinsWindowTest, NoLoadingWindowForARequestThatCannotLeave) {
    SignInWithGold(1000);
    Enter("RuinsStatus");
    server->CloseConnections();
    // The client has to notice the lost connection first; until then it could still treat the
    // request as sent and open the loading window.
    ASSERT_TRUE(PumpUntil([] { return !Network::Instance()->IsConnected(); }));
    // Signing in may have logged the loading window already, so the log is emptied to show only
    // what the tap causes.
    log->Clear();
    Tap("Normal/RuinsWindow/Button_Excavate_Single");
    EXPECT_EQ(Open("LoadingWindow"), nullptr);
    EXPECT_FALSE(log->Contains("LoadingWindow"));
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "RuinsStatus");
}

// The click parameter is the count sent; only the counts one and ten have a
// price to check, and a parameter that is no number sends nothing.
TEST_F(RuinsWindowTest, ClickParameterIsTheCountSent) {
    // With no gold, a count of one or ten would be stopped by the price check, so whatever gets
    // through here was not checked for a price.
    SignInWithGold(0);
    Enter("RuinsStatus");
    auto* w = dynamic_cast<RuinsWindow*>(Open("RuinsWindow"));
    ASSERT_NE(w, nullptr);
    log->Clear();
    // The text begins with a digit but must be refused as a whole, not read as 1. The handler is
    // called directly, as a tap would carry the button's own parameter.
    InputUIOnClickEvent bad("RuinsWindow", "Button_Excavate_Single", "1x");
    w->OnClickButtonExcavate(bad);
    EXPECT_TRUE(log->Contains("is not a number"));
    // No gold notice appears, though a count of 1 would have raised one: the bad parameter ends
    // the click before the price check.
    EXPECT_TRUE(NoticeTexts().empty());
    EXPECT_EQ(Open("LoadingWindow"), nullptr);

    // The count comes from the third argument and not from the button's name, so the single button
    // sends 5 here, and without any gold.
    InputUIOnClickEvent five("RuinsWindow", "Button_Excavate_Single", "5");
    w->OnClickButtonExcavate(five);
    ASSERT_TRUE(WaitReceived("cExcavate", 1));
    EXPECT_EQ(Received("cExcavate"), std::vector<std::string>{"cExcavate 5"});
    EXPECT_TRUE(NoticeTexts().empty());
}
