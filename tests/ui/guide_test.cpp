/*
 * Runs the guide system against a live UI: taps go through the event system to the window's
 * buttons, and the tests then read the guide's current key, its saved records and the window's
 * highlights. The usual order is to write the table, open the hall, then call Init and Start on
 * the guide. A highlight is registered at once but takes effect a frame later, which is why frames
 * are run between a step change and the next tap. The highlight test works on the window directly,
 * without a guide.
 */
#include "GuideFixture.h"
#include "app/ApplicationManager.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/GuideHeightLightComponent.h"

using namespace uifw;

namespace {

// A chain over Excavate, Storage and Tasks, where only "1" is a start point and only "3" an end
// point. No row names a next key, so the guide moves on to the following row: 1, 2, 3.
std::vector<GuideRow> ThreeSteps() {
    GuideRow a;
    a.key = "1";
    a.start = "true";
    a.objects = "Excavate";
    a.tip = "挖掘";
    a.tipPos = "0,500,0";
    GuideRow b;
    b.key = "2";
    b.objects = "Storage";
    GuideRow c;
    c.key = "3";
    c.end = "true";
    c.objects = "Tasks";
    return {a, b, c};
}

class Guide : public GuideFixture {};

// Runs the application's every-frame callback from the frame loop.
struct AppUpdatePump : engine::Behaviour {
    void Update() override { ApplicationManager::s_OnApplicationUpdate.Invoke(); }
};

}  // namespace

TEST_F(Guide, ThreeStepsAdvanceByTapsOnTheHighlightedButtonsOnly) {
    WriteGuide(ThreeSteps());
    auto* hall = static_cast<JournalWindow*>(UIManager::OpenUIWindow("HallWindow"));
    TestGuide guide;
    guide.Init();
    guide.Start();
    ASSERT_TRUE(guide.IsStart());
    EXPECT_EQ(guide.m_currentGuideKey, "1");
    Frames(1);  // the highlight applies in the next frame
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->m_TipTransfrom->activeSelf());
    EXPECT_EQ(Overlay()->m_TipText->text(), "挖掘");

    // A tap elsewhere lands on the overlay's mask: nothing happens.
    EXPECT_EQ(Tap("Normal/HallWindow/Other"), nullptr);
    // Storage is the target of step 2, so during step 1 it is as unreachable as Other.
    EXPECT_EQ(Tap("Normal/HallWindow/Storage"), nullptr);
    EXPECT_EQ(guide.m_currentGuideKey, "1");

    const char* order[] = {"Excavate", "Storage", "Tasks"};
    for (int step = 0; step < 3; ++step) {
        // The step that the last tap led to needs this frame before its button can be reached
        // through the mask.
        Frames(1);
        ASSERT_NE(Tap(std::string("Normal/HallWindow/") + order[step]), nullptr) << step;
        // Taps 0 and 1 lead to keys "2" and "3". The third tap hits the end point, which has no
        // successor, so its result is checked after the loop.
        if (step < 2) {
            EXPECT_EQ(guide.m_currentGuideKey, std::to_string(step + 2));
        }
    }
    EXPECT_FALSE(guide.IsStart());
    EXPECT_EQ(guide.m_closed, 1);
    Frames(2);
    EXPECT_EQ(UIManager::GetUI("GuideWindow"), nullptr);
    // The last key stays in the record after the guide itself is over.
    EXPECT_EQ(RecordManager::GetStringRecord("GuideRecord", "CurrentGuide", ""), "3");
    EXPECT_TRUE(RecordManager::GetBoolRecord("GuideRecord", "1", false));
    // The highlights are gone: every button is reachable again.
    EXPECT_TRUE(hall->GetHeightLightObjects().empty());
    EXPECT_NE(Tap("Normal/HallWindow/Other"), nullptr);
}

TEST_F(Guide, StartNeedsAStartPointAndTheSwitch) {
    auto rows = ThreeSteps();
    WriteGuide(rows);
    TestGuide guide;
    guide.Init();
    // Row "2" exists but isn't a start point, so the call is ignored without an exception.
    guide.Start("2");
    EXPECT_FALSE(guide.IsStart());
    RecordManager::SaveRecord("GuideRecord", "GuideSwitch", false);
    guide.Start("1");
    EXPECT_FALSE(guide.IsStart());
    // The switch is still off here, yet an unknown key throws: the row is looked up regardless of
    // the switch.
    EXPECT_EQ(ErrorOf([&] { guide.Start("9"); }), "GetGuideDataByName Exception: 没有找到 ->9<- 记录 ，请检查 GuideData !");
}

TEST_F(Guide, ClosePointEndsTheGuideAfterSavingItsProgress) {
    auto rows = ThreeSteps();
    // Step 1 becomes start, end and close point in one. With click off and call on, Next is what
    // moves it, and rows 2 and 3 must not be reached.
    rows[0].end = "true";
    rows[0].close = "true";
    rows[0].click = "false";
    rows[0].call = "true";
    WriteGuide(rows);
    UIManager::OpenUIWindow("HallWindow");
    TestGuide guide;
    guide.Init();
    guide.Start("1");
    guide.Next();
    EXPECT_FALSE(guide.IsStart());
    EXPECT_EQ(RecordManager::GetStringRecord("GuideRecord", "CurrentGuide", ""), "1");
    EXPECT_TRUE(RecordManager::GetBoolRecord("GuideRecord", "1", false));
}

TEST_F(Guide, AStepWaitsForItsWindowAndHighlightsItOnceWhenItOpens) {
    auto rows = ThreeSteps();
    rows[1].window = "MailWindow";
    rows[1].objects = "Ok";
    WriteGuide(rows);
    UIManager::OpenUIWindow("HallWindow");
    TestGuide guide;
    guide.Init();
    guide.Start();
    Frames(1);
    Tap("Normal/HallWindow/Excavate");
    EXPECT_EQ(guide.m_currentGuideKey, "2");
    // The guide is already on step 2, but its window isn't open, so there is nothing to highlight
    // yet.
    EXPECT_FALSE(guide.m_isOperationUI);
    UIWindowBase* mail = UIManager::OpenUIWindow("MailWindow");
    EXPECT_TRUE(guide.m_isOperationUI);
    // No frame has run since the opening: the highlight is entered in the window's list during
    // OpenUIWindow itself.
    EXPECT_EQ(mail->GetHeightLightObjects().size(), 1u);
    UIManager::HideUI(mail);
    UIManager::ShowUI(mail);  // already applied: nothing twice
    EXPECT_EQ(mail->GetHeightLightObjects().size(), 1u);
}

TEST_F(Guide, ClickFilterTestsWindowObjectsAndItems) {
    auto rows = ThreeSteps();
    WriteGuide(rows);
    TestGuide guide;
    guide.Init();
    guide.Start();
    // Event names carry a suffix, "HallWindow@0", while the table says "HallWindow", so the filter
    // has to match without it. This event has the right window but the wrong object; the next one
    // has it the other way round.
    InputUIOnClickEvent other("HallWindow@0", "Other");
    EXPECT_FALSE(guide.GuideClickFilter(other));
    InputUIOnClickEvent mail("MailWindow@0", "Excavate");
    EXPECT_FALSE(guide.GuideClickFilter(mail));
    InputUIOnClickEvent hit("HallWindow@0", "Excavate");
    EXPECT_TRUE(guide.GuideClickFilter(hit));
    // Both the path before the dot and the index in brackets are dropped.
    EXPECT_EQ(GuideSystemBase::GetObjName("Panel.Cell[2]"), "Cell");
}

TEST_F(Guide, NextNeedsCallToNextAndAConditionStepLastsOneFrame) {
    auto rows = ThreeSteps();
    // With click off and condition on, step 2 waits for the application's update and not for a
    // tap.
    rows[1].click = "false";
    rows[1].condition = "true";
    WriteGuide(rows);
    UIManager::OpenUIWindow("HallWindow");
    TestGuide guide;
    guide.Init();
    guide.Start();
    guide.Next();  // step 1 has no CallToNext
    EXPECT_EQ(guide.m_currentGuideKey, "1");
    Frames(1);
    Tap("Normal/HallWindow/Excavate");
    EXPECT_EQ(guide.m_currentGuideKey, "2");
    // A single call stands for one frame. Step 3 has no condition, so the guide stays there.
    ApplicationManager::s_OnApplicationUpdate.Invoke();
    EXPECT_EQ(guide.m_currentGuideKey, "3");
}

TEST_F(Guide, F3DisposesTheGuideOnlyWhileDeveloping) {
    WriteGuide(ThreeSteps());
    UIManager::OpenUIWindow("HallWindow");
    TestGuide guide;
    guide.Init();
    guide.Start();
    engine::GameObject* go = engine::GameObject::Create("App");
    go->SetActive(false);
    auto* app = go->AddComponent<ApplicationManager>();
    ApplicationManager::SetInstance(app);
    // The application object is inactive, so a separate active object raises the update callback
    // each frame.
    engine::GameObject::Create("Pump")->AddComponent<AppUpdatePump>();
    app->m_AppMode = AppMode::Release;
    engine::Input::InjectKey("F3", true);
    Frames(1);
    EXPECT_TRUE(guide.IsStart());
    app->m_AppMode = AppMode::Developing;
    // The key is released and a frame run in between, so that the second injection counts as a new
    // press.
    engine::Input::InjectKey("F3", false);
    Frames(1);
    engine::Input::InjectKey("F3", true);
    Frames(1);
    EXPECT_FALSE(guide.IsStart());
    // Disposing goes further than closing: the guide also loses its initialised state.
    EXPECT_FALSE(guide.m_isInit);
    // The instance pointer is static and would otherwise still be set after this test.
    ApplicationManager::SetInstance(nullptr);
}

TEST_F(Guide, AnEmptyTableStartsNothing) {
    std::vector<GuideRow> none;
    // Without rows the table still has its two header lines, so it loads, and Start logs the
    // missing record instead of throwing.
    WriteGuide(none);
    TestGuide guide;
    guide.Init();
    guide.Start();
    EXPECT_FALSE(guide.IsStart());
    EXPECT_TRUE(m_log.Contains("LoadFirstGuide :新手引导无记录！"));
}

TEST_F(Guide, HighlightsRestoreWhatTheyChangedAndOnlyThat) {
    WriteGuide(ThreeSteps());
    UIWindowBase* hall = UIManager::OpenUIWindow("HallWindow");
    engine::GameObject* own = hall->GetChildObject("Storage");
    // Storage gets a canvas of its own with values to be put back, while Tasks has none. The two
    // cover restoring a component and removing one that was added.
    auto* canvas = own->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(7);
    canvas->SetSortingLayerName("Default");
    engine::GameObject* bare = hall->GetChildObject("Tasks");
    GuideHeightLightComponent* a = hall->SetGuideMode("Storage", 3);
    GuideHeightLightComponent* b = hall->SetGuideMode("Tasks", 3);
    EXPECT_EQ(hall->SetGuideMode("Tasks", 3), nullptr);  // already highlighted
    Frames(1);
    EXPECT_EQ(canvas->sortingLayerName(), "Guide");
    EXPECT_TRUE(a->IsApplied() && b->IsApplied());
    hall->ClearGuideModel();
    EXPECT_EQ(canvas->sortingOrder(), 7);
    EXPECT_EQ(canvas->sortingLayerName(), "Default");
    EXPECT_FALSE(canvas->overrideSorting());
    // The canvas and the raycaster came with the highlight, so clearing takes both away again.
    EXPECT_EQ(bare->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(bare->GetComponent<engine::GraphicRaycaster>(), nullptr);
    // Cleared before the frame that would apply it: the canvas is left alone.
    hall->SetGuideMode("Storage", 5);
    hall->ClearGuideModel();
    EXPECT_EQ(canvas->sortingOrder(), 7);
}

TEST_F(Guide, MaskAlphaZeroHidesTheMask) {
    WriteGuide(ThreeSteps());
    TestGuide guide;
    guide.Init();
    guide.Start();
    GuideWindowBase* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    // Zero switches the whole mask object off instead of drawing it fully transparent, so a later
    // positive value has to switch it on again.
    overlay->SetMaskAlpha(0);
    EXPECT_FALSE(overlay->m_mask->gameObject()->activeSelf());
    overlay->SetMaskAlpha(0.3f);
    EXPECT_TRUE(overlay->m_mask->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(overlay->m_mask->color().a, 0.3f);
}
