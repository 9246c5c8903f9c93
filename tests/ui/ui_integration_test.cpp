// The UI framework as a player meets it: windows on every layer, a long
// list scrolled by dragging, a three-step guide driven by taps while other
// taps are swallowed, and a language switch that relabels the screen.

#include <set>

#include "GuideFixture.h"
#include "app/LanguageComponent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/ReusingScrollRect.h"

using namespace uifw;

TEST_F(GuideFixture, WindowsListGuideAndLanguageTogether) {
    // Windows on every layer, the hall on Normal, a labelled title bar on TopBar.
    const char* layers[] = {"GameUI", "Fixed", "Upper"};
    for (const char* l : layers) Add(std::string(l) + "Win", Window(std::string(l) + "Win", "JournalWindow", l, {}, {}));
    Add("TitleBar", Window("TitleBar", "JournalWindow", "TopBar",
                           {Node("Title", {Rt(0, 900, 600, 100), C("Text"), C("LanguageComponent", {{"languageKey", "default/Confirm"}})})},
                           {"Title"}));
    Add("Cell", Node("Cell", {Rt(0, 0, 1080, 100), C("Image"), C("TestCell")}));
    Add("ListWindow", Window("ListWindow", "JournalWindow", "PopUp",
                             {Node("List",
                                   {Rt(0, -600, 1080, 400), C("Image"),
                                    C("ReusingScrollRect", {{"m_content", "Content"},
                                                            {"m_horizontal", false},
                                                            {"m_vertical", true},
                                                            {"m_movementType", "Unrestricted"}})},
                                   {Node("Content", {C("RectTransform")})})},
                             {"List"}));
    GuideRow a;
    a.key = "1";
    a.start = "true";
    a.objects = "Excavate";
    GuideRow b;
    b.key = "2";
    b.objects = "Storage";
    GuideRow c;
    c.key = "3";
    c.end = "true";
    c.objects = "Tasks";
    WriteGuide({a, b, c});

    for (const char* name : {"GameUIWin", "FixedWin", "HallWindow", "TitleBar", "UpperWin", "ListWindow"})
        ASSERT_NE(UIManager::OpenUIWindow(name), nullptr) << name;
    Frames(1);
    auto* title = UIManager::GetUI("TitleBar")->GetText("Title");
    EXPECT_EQ(title->text(), "确定");

    // A list of 10,000 rows keeps five or six cells while it is dragged along.
    ReusingScrollRect* list = UIManager::GetUI("ListWindow")->GetReusingScrollRect("List");
    list->SetItem("Cell");
    list->SetData(std::vector<ReusingRow>(10000));
    EXPECT_EQ(list->m_items.size(), 5u);  // four rows and the one touching the bottom edge
    for (int i = 0; i < 5; ++i)
        engine::EventSystem::DragAt("UIManager/Canvas/PopUp/ListWindow/List", {0, 1000}, 10);
    EXPECT_GT(list->content()->anchoredPosition().y, 4000);
    EXPECT_LE(list->m_items.size() + list->m_itemCaches.size(), 7u);
    EXPECT_EQ(list->GetItem(0), nullptr);

    // The guide: taps elsewhere are swallowed, taps on the highlight advance.
    UIManager::CloseUIWindow(UIManager::GetUI("ListWindow"), false);
    TestGuide guide;
    guide.Init();
    guide.Start();
    const char* steps[] = {"Excavate", "Storage", "Tasks"};
    auto* hall = Hall();
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        const int before = hall->m_clicks;
        Tap("Normal/HallWindow/Other");
        EXPECT_EQ(hall->m_clicks, before) << "swallowed at step " << i;
        Tap(std::string("Normal/HallWindow/") + steps[i]);
        EXPECT_EQ(hall->m_clicks, before + 1);
    }
    EXPECT_FALSE(guide.IsStart());
    ASSERT_FALSE(hall->m_clickKeys.empty());
    EXPECT_EQ(hall->m_clickKeys.back(), "HallWindow@0.Tasks..Click");

    // The language switch relabels the open window at once.
    LanguageManager::SetLanguage(engine::SystemLanguage::English);
    EXPECT_EQ(title->text(), "OK");
    Tap("Normal/HallWindow/Other");
    EXPECT_EQ(hall->m_clickKeys.back(), "HallWindow@0.Other..Click");
}
