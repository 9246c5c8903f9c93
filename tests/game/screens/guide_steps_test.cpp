// The game's guide on the shipped "GuideData" steps: the overlay window,
// the steps the game's code expects, advancing, saving on the tap and
// resuming at the saved step.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "app/ApplicationManager.h"
#include "app/DataManager.h"
#include "app/DataTable.h"
#include "app/SingleData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/GuideWindow.h"

using namespace screenstest;

namespace {

class GuideStepsTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // The application object fans the frame out to the guide's per-frame check.
        engine::GameObject::Create("app")->AddComponent<ApplicationManager>();
    }
    static GuideWindow* Overlay() { return UIManager::GetUI<GuideWindow>(); }
    static const std::string& Key() { return GuideSyetem::Instance()->CurrentGuideKey(); }
};

}  // namespace

TEST_F(GuideStepsTest, TheTableHoldsEveryStepTheGameAdvancesInOrder) {
    std::shared_ptr<DataTable> table = DataManager::GetData("GuideData");
    std::vector<std::string> keys;
    for (int i = 1; i <= 15; ++i) keys.push_back(std::to_string(i));
    EXPECT_EQ(table->TableIDs, keys);
    // The game's code advances these by Next, so they must wait for the call.
    for (const char* k : {"2", "3", "5", "6", "7", "8", "9", "10", "11", "12", "13", "15"}) {
        SingleData* row = table->GetLineFromKey(k);
        ASSERT_NE(row, nullptr) << k;
        EXPECT_TRUE(row->GetBool("CallToNext")) << k;
        EXPECT_FALSE(row->GetBool("ClickToNext")) << k;
    }
    // The resume keys of the saved guide number, and the first row, can start a guide.
    for (const char* k : {"1", "2", "6", "8", "9", "11", "15"}) EXPECT_TRUE(table->GetLineFromKey(k)->GetBool("StartPoint")) << k;
}

TEST_F(GuideStepsTest, FirstStartShowsTheTipAndAMaskTapWalksOnOnlyWhereTheStepTakesClicks) {
    GuideSyetem* guide = GuideSyetem::Instance();
    guide->Start();
    ASSERT_TRUE(guide->IsStart());
    EXPECT_EQ(Key(), "1");
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->GetChildObject("Tips")->activeSelf());
    EXPECT_EQ(Overlay()->GetText("Text_tip")->text(), "欢迎来到博物馆！先去遗址发掘第一件文物吧。");
    guide->Next();  // a click step: Next does nothing
    EXPECT_EQ(Key(), "1");

    Frames(2);
    EXPECT_NE(Tap("PopUp/GuideWindow/mask"), nullptr);
    Frames(2);
    EXPECT_TRUE(m_log.Contains("clickMask"));
    EXPECT_EQ(Key(), "2");
    Tap("PopUp/GuideWindow/mask");  // a call step: a tap does not advance it
    Frames(2);
    EXPECT_EQ(Key(), "2");
    for (const char* next : {"3", "4"}) {
        guide->Next();
        EXPECT_EQ(Key(), next);
    }
}

TEST_F(GuideStepsTest, ProgressIsSavedOnTheTapAndANewRunResumesAtTheSavedStep) {
    GuideSyetem::Instance()->Start();
    Frames(2);
    Tap("PopUp/GuideWindow/mask");
    Frames(2);
    ASSERT_EQ(Key(), "2");
    GuideSyetem::Instance()->Next();  // the tab tap of step 2 ends it: saved as the resume step
    ASSERT_EQ(Key(), "3");

    // The next run: a fresh guide and window tables, the record on disk.
    UIManager::CloseAllUI();
    GuideSyetem::SetInstance(nullptr);
    RecordManager::CleanCache();
    GuideSyetem::Instance()->Start();
    EXPECT_TRUE(GuideSyetem::Instance()->IsStart());
    EXPECT_EQ(Key(), "2");
}

TEST_F(GuideStepsTest, AStartAtAResumeKeyRunsOnToTheLastStepAndEnds) {
    GuideSyetem* guide = GuideSyetem::Instance();
    guide->Start("11");
    EXPECT_EQ(Key(), "11");
    for (const char* next : {"12", "13", "14"}) {
        guide->Next();
        EXPECT_EQ(Key(), next);
    }
    // Step 14 takes the tap that closes the ten-relic display (the bottom
    // bar of step 15 shows only once it is closed).
    ASSERT_NE(UIManager::OpenUIWindow("ExcavateLootDisplayWindow"), nullptr);
    Frames(2);
    Tap("PopUp/GuideWindow/mask");  // the mask is not the step's button
    EXPECT_EQ(Key(), "14");
    EXPECT_NE(Tap("Normal/ExcavateLootDisplayWindow/Button_Close"), nullptr);
    Frames(2);
    EXPECT_EQ(Key(), "15");
    guide->Next();
    EXPECT_FALSE(guide->IsStart());
    guide->Start("6");  // a later start at another key runs again
    EXPECT_EQ(Key(), "6");
    guide->Start("8");  // ignored while running
    EXPECT_EQ(Key(), "6");
}

TEST_F(GuideStepsTest, ShowTipsHidesWithoutContentAndPlacesTheTip) {
    auto* w = static_cast<GuideWindow*>(UIManager::OpenUIWindow("GuideWindow"));
    ASSERT_NE(w, nullptr);
    w->ShowTips(std::string("点击“遗址”"), engine::Vector3(10, -500, 0));
    EXPECT_TRUE(w->GetChildObject("Tips")->activeSelf());
    EXPECT_EQ(w->GetText("Text_tip")->text(), "点击“遗址”");
    auto* rt = static_cast<engine::RectTransform*>(w->GetChildObject("Tips")->transform());
    EXPECT_FLOAT_EQ(rt->m_anchoredPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(rt->m_anchoredPosition.y, -500.0f);
    w->ShowTips(std::string(), engine::Vector3(0, 0, 0));
    EXPECT_FALSE(w->GetChildObject("Tips")->activeSelf());
    w->ShowTips(std::string("x"), engine::Vector3(0, 0, 0));
    w->ShowTips(std::nullopt, engine::Vector3(0, 0, 0));
    EXPECT_FALSE(w->GetChildObject("Tips")->activeSelf());
}
