// Excavations through taps, from the ruins through the reveal cards to the
// ten-relic display and back, against the local game server: what each card
// shows, the particle effects, skip, the guide step and unfit pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ExcavationFixture.h"
#include "engine/Material.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Graphic.h"
#include "game/screens/ExcavateLootDisplay.h"
#include "game/screens/ExcavateLootWindow.h"
#include "game/screens/Relic.h"
#include "game/screens/RelicLoot.h"
#include "game/screens/SceneHelper.h"

using namespace screenstest;

namespace {

// Card() and Display() look their objects up on each call, so a test may call them again after a
// tap or a change of screen without holding an old pointer. Card() needs RelicLootViewerWindow to
// exist.
class LootRevealTest : public ExcavationFixture {
protected:
    UIBase* Card() { return UIManager::GetUI("RelicLootViewerWindow")->GetUIBase("Relic_Loot"); }
    // Counts the active children among Image_Star0 to Image_Star4. It gives the number of stars
    // lit, not which ones they are.
    int StarsShown(UIBase* card) {
        int n = 0;
        for (int k = 0; k < 5; ++k)
            if (card->GetChildObject("Stars")->transform()->Find("Image_Star" + std::to_string(k))->gameObject()->activeSelf())
                ++n;
        return n;
    }
    std::string NameOf(int id) { return ConfigHelper::Get<gem_info>(id)->name; }
    ExcavateLootDisplay* Display() { return SceneHelper::Instance()->m_ExcavateLootDisplay.get(); }
    // Excavates through the ruins' button and waits for the first card.
    std::vector<int> Excavate(int times, const std::string& guideKey = {}) {
        // The ids are asked for before the tap, so that they are those of the draw about to be
        // made. The tests then compare cards and slots with this list by index.
        const std::vector<int> expected = server->PreviewExcavate(account->PlayerId, times);
        Enter("RuinsStatus");
        // The key is set after the ruins are entered and before the tap, because the click is what
        // may advance the guide. An empty argument leaves the current key alone.
        if (!guideKey.empty()) GuideSyetem::Instance()->m_currentGuideKey = guideKey;
        // Any count but 1 goes to the ten button. EXPECT is used because the ASSERT macros need a
        // function that returns void, so a failed tap is recorded and the list is still returned.
        EXPECT_NE(Tap(times == 1 ? "Normal/RuinsWindow/Button_Excavate_Single" : "Normal/RuinsWindow/Button_Excavate_Multiple"),
                  nullptr);
        EXPECT_TRUE(WaitStatus("RelicLootStatus"));
        return expected;
    }
};

}  // namespace

TEST_F(LootRevealTest, ExcavateOneAndRevealItThenBackToTheRuins) {
    SignIn();
    // Read before the excavation, since the price of 100 is checked as a difference.
    const std::int64_t gold = player->Gold();
    const std::vector<int> found = Excavate(1);
    // Stops the test here if the list has another size, because found[0] is read below.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Received("cExcavate"), std::vector<std::string>{"cExcavate 1"});
    EXPECT_EQ(player->Gold(), gold - 100);
    // The loading window opened with the request and closed with its answer.
    EXPECT_TRUE(log->Contains("CreateUIWindow LoadingWindow"));
    EXPECT_EQ(Open("LoadingWindow"), nullptr);

    UIWindowBase* viewer = Open("RelicLootViewerWindow");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Open("RuinsWindow"), nullptr);
    // With a single relic there is nothing to skip to, so the button is hidden; the test with ten
    // relics expects it shown.
    EXPECT_FALSE(viewer->GetChildObject("Button_Skip")->activeSelf());
    UIBase* card = Card();
    EXPECT_EQ(dynamic_cast<RelicLoot*>(card)->m_RelicId, found[0]);
    EXPECT_EQ(TextOf(card, "Text_Name"), NameOf(found[0]));
    RelicData own = *relic->GetRelicById(found[0]);
    EXPECT_EQ(TextOf(card, "Text_Fame"), "声望 " + std::to_string(own.GetRelicFame(0, 0)));
    // The hundreds digit of the id picks the text: 3301 / 100 is 33, 33 % 10 is 3, so text 203 is
    // expected.
    EXPECT_EQ(TextOf(card, "Text_Type"), CommonDefinde::LanguageText(200 + (found[0] / 100) % 10));
    // The thousands digit is the rarity and starts at 2, so 2101 uses entry 0 and 5101 entry 3.
    // The colour below uses the same index.
    EXPECT_EQ(card->GetImage("Image_Rare_Frame")->sprite(), CommonDefinde::RelicRareFrameImg.at(found[0] / 1000 - 2));
    EXPECT_EQ(card->GetImage("Image_Dark_Bg")->color(), CommonDefinde::RelicRareDarkColor.at(found[0] / 1000 - 2));
    EXPECT_EQ(StarsShown(card), 1);

    // The only card is already on show, so a single tap ends the reveal. After one relic the way
    // leads straight back to the ruins, not to the ten-relic display.
    ASSERT_NE(Tap("Normal/RelicLootViewerWindow/Button_Next"), nullptr);
    ASSERT_TRUE(WaitStatus("RuinsStatus"));
    EXPECT_NE(Open("RuinsWindow"), nullptr);
    EXPECT_EQ(Open("RelicLootViewerWindow"), nullptr);
    // Going back must not excavate again, so the count of requests is still one.
    EXPECT_EQ(Received("cExcavate").size(), 1u);
}

TEST_F(LootRevealTest, ExcavateTenAndSkipAtTheThirdCard) {
    SignIn();
    // Guide key 12 belongs to the ten excavation: the click also sends cGuideUpdate 13, and the
    // player's guide step follows.
    const std::vector<int> found = Excavate(10, "12");
    ASSERT_EQ(found.size(), 10u);
    EXPECT_EQ(Received("cExcavate"), std::vector<std::string>{"cExcavate 10"});
    EXPECT_EQ(Received("cGuideUpdate"), std::vector<std::string>{"cGuideUpdate 13"});
    EXPECT_EQ(player->Guide(), 13);
    ASSERT_NE(Open("RelicLootViewerWindow"), nullptr);
    EXPECT_TRUE(UIManager::GetUI("RelicLootViewerWindow")->GetChildObject("Button_Skip")->activeSelf());
    // The first card is up before any tap, so two taps on Button_Next reach the third one.
    EXPECT_EQ(dynamic_cast<RelicLoot*>(Card())->m_RelicId, found[0]);
    Tap("Normal/RelicLootViewerWindow/Button_Next");
    EXPECT_EQ(dynamic_cast<RelicLoot*>(Card())->m_RelicId, found[1]);
    Tap("Normal/RelicLootViewerWindow/Button_Next");
    EXPECT_EQ(dynamic_cast<RelicLoot*>(Card())->m_RelicId, found[2]);
    EXPECT_EQ(TextOf(Card(), "Text_Name"), NameOf(found[2]));

    ASSERT_NE(Tap("Normal/RelicLootViewerWindow/Button_Skip"), nullptr);
    ASSERT_TRUE(WaitStatus("ExcavateLootStatus"));
    // Three of the ten ids were taken from the queue for cards. Skip leaves the other seven there,
    // and the display below still shows all ten.
    EXPECT_EQ(relic->LootQueueCount(), 7);
    UIWindowBase* page = Open("ExcavateLootDisplayWindow");
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Slot i holds the i-th id of the draw, so the display keeps the order of the answer and
        // doesn't sort by rarity.
        auto* card = dynamic_cast<Relic*>(page->GetUIBase("Relic" + std::to_string(i)));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->gameObject()->activeSelf());
        EXPECT_EQ(card->m_RelicId, found[i]);
        EXPECT_EQ(TextOf(card, "Text_Name"), NameOf(found[i]));
    }
    // One effect under each purple or golden relic, with its rarity's ranges.
    ASSERT_TRUE(Display()->gameObject()->activeSelf());
    ASSERT_EQ(Display()->ItemEffectList.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // 4201 / 1000 gives 4 and 5101 / 1000 gives 5; these two rarities have an effect. For 2
        // and 3 the effect object exists but stays inactive, and its settings are not checked.
        const int rare = found[i] / 1000;
        engine::ParticleSystem* effect = Display()->ItemEffectList[i].get();
        EXPECT_EQ(effect->gameObject()->activeSelf(), rare > 3);
        if (rare <= 3) continue;
        // Rarity 4 reads entry 2 and rarity 5 entry 3. The first two numbers of an entry bound the
        // particle lifetime, the last two the start speed.
        const auto& scale = CommonDefinde::RelicRareParticleScale.at(rare - 2);
        EXPECT_EQ(effect->main().startColor,
                  engine::MinMaxGradient(CommonDefinde::RelicRareColor.at(rare - 2), engine::Color::white()));
        EXPECT_EQ(effect->main().startLifetime, engine::MinMaxCurve(scale[0], scale[1]));
        EXPECT_EQ(effect->main().startSpeed, engine::MinMaxCurve(scale[2], scale[3]));
    }

    ASSERT_NE(Tap("Normal/ExcavateLootDisplayWindow/Button_Close"), nullptr);
    ASSERT_TRUE(WaitStatus("RuinsStatus"));
    // The particle display is reached through SceneHelper and not through the window, so it is
    // checked separately that closing the window switches it off too.
    EXPECT_FALSE(Display()->gameObject()->activeSelf());
    EXPECT_NE(Open("RuinsWindow"), nullptr);
    // The next excavation clears what the skip left queued.
    Tap("Normal/RuinsWindow/Button_Excavate_Single");
    // Checked before waiting for the next status: the seven ids left by the skip must be gone by
    // then, or they would turn up among the new cards.
    EXPECT_EQ(relic->LootQueueCount(), 0);
    ASSERT_TRUE(WaitStatus("RelicLootStatus"));
    // The loot list is replaced as well. If it were added to, it would hold eleven ids here.
    EXPECT_EQ(relic->ExcavateLoot().size(), 1u);
    EXPECT_EQ(Received("cExcavate"), (std::vector<std::string>{"cExcavate 10", "cExcavate 1"}));
}

TEST_F(LootRevealTest, NextAfterTheTenthCardEntersTheDisplay) {
    SignIn();
    Excavate(10);
    // The first card is up at once, so nine taps bring up cards two to ten and empty the queue.
    // The status changes only with the tenth tap, which finds no further card.
    for (int i = 0; i < 9; ++i) Tap("Normal/RelicLootViewerWindow/Button_Next");
    EXPECT_EQ(relic->LootQueueCount(), 0);
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "RelicLootStatus");
    Tap("Normal/RelicLootViewerWindow/Button_Next");
    ASSERT_TRUE(WaitStatus("ExcavateLootStatus"));
    EXPECT_NE(Open("ExcavateLootDisplayWindow"), nullptr);
}

TEST_F(LootRevealTest, RevealCardShowsOneStarAndTheFameAtTheRelicsOwnStar) {
    peers::GamePlayer p;
    p.roleId = 30004;
    p.role.Name = "Old";
    p.role.Gold = 1000;
    p.role.Level = 1;
    p.role.LastSettleTimestamp = c_now;
    SignIn("old", {p}, {{"old", "", "Old", 30004}});
    // The id of the coming draw is needed first, so that the player can be given that very relic
    // and the excavation turns up a duplicate.
    const int id = server->PreviewExcavate(30004, 1).at(0);
    // The relic is set on the server's side here and pushed to the client below, so that both hold
    // it with three stars before the draw.
    server->EditPlayer(30004, [&](peers::GamePlayer& pl) { pl.relics = {{id, 3, 3}}; });
    const std::string relics = nlohmann::json::array({{{"cfgId", id}, {"amount", 3}, {"star", 3}}}).dump();
    server->Push("sRelicData", {{"relics_json", relics}});
    // The push arrives over the connection, so the test pumps until the client's storage holds the
    // relic.
    ASSERT_TRUE(PumpUntil([&] { return relic->GetRelicById(id) != nullptr; }));
    Excavate(1);
    const RelicData* owned = relic->GetRelicById(id);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->star, 3);
    // The card shows one star although the owned relic has three, while the fame below is worked
    // out from the owned record.
    EXPECT_EQ(StarsShown(Card()), 1);
    RelicData copy = *owned;
    EXPECT_EQ(TextOf(Card(), "Text_Fame"), "声望 " + std::to_string(copy.GetRelicFame(0, 0)));
}

TEST_F(LootRevealTest, UnknownRelicsAndAShortTenListShowWhatTheyCan) {
    SignIn();
    // The server answers ten excavations with three ids, one not in the tables.
    server->Script({"cExcavate",
                    {{"sExcavate", R"({"times":10,"result":0,"relicResult":[2101,9999,5101]})"}}});
    Enter("RuinsStatus");
    Tap("Normal/RuinsWindow/Button_Excavate_Multiple");
    ASSERT_TRUE(WaitStatus("RelicLootStatus"));
    EXPECT_EQ(dynamic_cast<RelicLoot*>(Card())->m_RelicId, 2101);
    Tap("Normal/RelicLootViewerWindow/Button_Next");
    EXPECT_EQ(dynamic_cast<RelicLoot*>(Card())->m_RelicId, 2101);  // 9999 leaves the card as it was
    EXPECT_TRUE(log->Contains("9999"));
    // This tap brings up 5101, the last id, and the next one finds the queue empty and leaves for
    // the display.
    Tap("Normal/RelicLootViewerWindow/Button_Next");
    Tap("Normal/RelicLootViewerWindow/Button_Next");
    ASSERT_TRUE(WaitStatus("ExcavateLootStatus"));
    UIWindowBase* page = Open("ExcavateLootDisplayWindow");
    ASSERT_NE(page, nullptr);
    // Slots follow the position in the answer: 9999 leaves slot 1 empty and 5101 stays in slot 2
    // rather than moving up. Slots 3 to 9 have no id.
    const bool shown[10] = {true, false, true, false, false, false, false, false, false, false};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(page->GetChildObject("Relic" + std::to_string(i))->activeSelf(), shown[i]) << i;
    int active = 0;
    for (auto& e : Display()->ItemEffectList) active += e->gameObject()->activeSelf();
    EXPECT_EQ(active, 1);  // the golden 5101 only
    EXPECT_TRUE(Display()->ItemEffectList[2]->gameObject()->activeSelf());
}

TEST_F(LootRevealTest, LootBoxLightsOncePerOpeningInTheBestRaritysGlow) {
    SignIn();
    Enter("ExcavateStatus");
    auto* box = dynamic_cast<ExcavateLootWindow*>(Open("ExcavateLootWindow"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->m_Outline, nullptr);
    // Gives the window time to open. With no relic added, the box must stay dark and its button
    // disabled.
    Frames(20);
    EXPECT_FALSE(box->GetButton("Button_Box")->enabled());
    EXPECT_FALSE(box->m_IsShowed);

    struct Case {
        std::vector<int> ids;
        engine::Color glow;
    } cases[] = {{{2101, 3301}, engine::Color::white()},
                 {{2101, 4201}, CommonDefinde::RelicRareGlowColor[2]},
                 {{5101}, CommonDefinde::RelicRareGlowColor[3]}};
    for (const Case& c : cases) {
        // List and queue are both emptied and the outline is set to clear, so that neither relics
        // nor a colour from the case before can satisfy the checks.
        relic->m_ExcavateLootList.clear();
        relic->m_ExcavateLootQueue = {};
        box->m_Outline->SetColor("_OutlineColor", engine::Color::clear());
        // Closed without its animation, so that the window can be opened again at once. Reopening
        // is what resets m_IsShowed, as checked below.
        UIManager::CloseUIWindow(box, false);
        UIManager::OpenUIWindow("ExcavateLootWindow");
        Frames(20);
        EXPECT_FALSE(box->m_IsShowed);
        // The relics come after the window has opened, so it has to notice them while it runs; the
        // two frames below give it that chance.
        for (int id : c.ids) relic->AddRelic(id, 1);
        Frames(2);
        EXPECT_TRUE(box->m_IsShowed);
        EXPECT_TRUE(box->GetButton("Button_Box")->enabled());
        EXPECT_EQ(box->m_Outline->GetColor("_OutlineColor"), c.glow);
    }
    Tap("Normal/ExcavateLootWindow/Button_Box");
    EXPECT_TRUE(WaitStatus("RelicLootStatus"));
}

TEST_F(LootRevealTest, LootBoxFadesInOverAThirdOfASecondAndOutOverHalfASecond) {
    SignIn();
    UIWindowBase* box = UIManager::OpenUIWindow("ExcavateLootWindow");
    ASSERT_NE(box, nullptr);
    // Kept for the whole test and read again after the close, so it relies on the window object
    // outliving its closing.
    engine::Image* bg = box->transform()->Find("Image_Bg")->GetComponent<engine::Image>();
    Frames(5, 0.05f);  // 0.25 s
    EXPECT_EQ(box->windowStatus, UIWindowBase::WindowStatus::OpenAnim);
    // At 0.25 s of a third of a second a linear fade would stand at 0.75. The bounds only ask for
    // more than half and less than full.
    EXPECT_GT(bg->color().a, 0.5f);
    EXPECT_LT(bg->color().a, 1.0f);
    Frames(3, 0.05f);  // 0.4 s
    EXPECT_EQ(box->windowStatus, UIWindowBase::WindowStatus::Open);
    EXPECT_FLOAT_EQ(bg->color().a, 1.0f);

    UIManager::CloseUIWindow(box, true);
    // At 0.4 s of half a second a linear fade would have 0.2 left. The four frames below bring the
    // total to 0.6 s, past the end.
    Frames(8, 0.05f);  // 0.4 s
    EXPECT_EQ(box->windowStatus, UIWindowBase::WindowStatus::CloseAnim);
    EXPECT_LT(bg->color().a, 0.5f);
    Frames(4, 0.05f);
    EXPECT_EQ(box->windowStatus, UIWindowBase::WindowStatus::Close);
    EXPECT_FLOAT_EQ(bg->color().a, 0.0f);
}
