/*
 * Exercises the parts a window is built from: child lookup, nested elements, created items,
 * listeners and sprites. The fixture writes templates and one sprite, opens the window W and hands
 * it to each test, which then drives it directly or through simulated taps and presses. Much rests
 * on the event keys: an element's key is made from its parent's key, its own name and its number,
 * and input events add the control, the parameter and the kind of event. Listeners are found by
 * these keys, so several tests check that closing, cleaning or removing leaves no old listener
 * behind.
 */
#include "TestWindows.h"
#include "UiFixture.h"
#include "app/GlobalEvent.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIValues.h"
#include "ui/InputUIEventProxy.h"
#include "ui/LongPressAcceptor.h"
#include "assets/AssetsLoadController.h"
#include "assets/AssetsData.h"
#include "engine/ui/Graphic.h"

using namespace uifw;

namespace {

enum class TestEvent { Changed = 1 };

class Element : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The journal is shared by all tests in the program, so entries of earlier ones are
        // dropped before the window opens.
        g_journal.clear();
        // W lists Label, Ok, Panel (an element listing Sub and Sub again) and Sub (listed by Panel too).
        json sub = Node("Sub", {Rt(0, 0, 300, 300), C("UIBase", {{"m_objectList", {"Button"}}})},
                        {ButtonNode("Button", 0, 0)});
        json panel = Node("Panel", {Rt(0, 0, 800, 800), C("UIBase", {{"m_objectList", {"Sub", "Sub"}}})}, {sub});
        Add("W", Window("W", "JournalWindow", "Normal",
                        {Node("Label", {Rt(0, 700, 600, 100), C("Text")}), ButtonNode("Ok", 0, -500), panel,
                         Node("Press", {Rt(300, -700, 200, 100), C("Image"), C("LongPressAcceptor")}),
                         Node("Items", {Rt(0, 0, 1000, 100)})},
                        {"Label", "Ok", "Panel", "Panel/Sub", "Press", "Items"}));
        Write("UI/icon.asset", R"({"assets": [{"type": "Sprite", "values": {"rect": [0, 0, 64, 32], "pivot": [0.5, 0.5]}}]})");
        Add("Cell", Node("Cell", {Rt(0, 0, 100, 100), C("UIBase", {{"m_objectList", {"Button"}}})},
                         {ButtonNode("Button", 0, 0)}));
        // The templates and the sprite must all be written before Reload, and the manager is set
        // up after it, before the first window is opened.
        Reload();
        UIManager::Init();
        // The cast is unchecked; it holds because the template of W names JournalWindow as its
        // component.
        m_w = static_cast<JournalWindow*>(UIManager::OpenUIWindow("W"));
    }
    JournalWindow* m_w = nullptr;
};

}  // namespace

TEST_F(Element, NestedElementsAreInitialisedOnceWithKeysFromTheirParent) {
    UIBase* panel = m_w->GetUIBase("Panel");
    // The name joins the parent's key and the child's own name. The child's key then adds its
    // number, so Sub, one level down, starts with W@0_Panel@0.
    EXPECT_EQ(panel->UIName(), "W@0_Panel");
    EXPECT_EQ(panel->UIID(), 0);
    UIBase* sub = panel->GetUIBase("Sub");
    EXPECT_EQ(sub->UIName(), "W@0_Panel@0_Sub");
    // Panel names Sub twice, so the repeat is logged under Panel's key. W then names Panel/Sub,
    // which Panel has already initialised, and that is logged under W's key.
    EXPECT_TRUE(m_log.Contains("InitWindow 重复的引用 W@0_Panel@0 Sub"));
    EXPECT_TRUE(m_log.Contains("InitWindow 重复的引用 W@0 Sub"));
    EXPECT_TRUE(m_log.Contains("CreateObjectTable ContainsKey ->Sub<-"));
    // One entry, though the list of W names both Panel and the Sub inside it.
    EXPECT_EQ(m_w->m_lifeComponent.size(), 1u);
}

TEST_F(Element, LookupsOfMissingChildrenAndComponentsThrowTheirTexts) {
    EXPECT_EQ(ErrorOf([&] { m_w->GetChildObject("Nope"); }), "UIWindowBase GetChildObject error: W dont find ->Nope<-");
    // Label exists but carries a Text and no Button, so this is the missing component error and
    // not the missing child error.
    EXPECT_NE(ErrorOf([&] { m_w->GetButton("Label"); }).find(" GetButton ->Label<- is Null !"), std::string::npos);
    // The name stays in the window's table while its object is gone, which gives a third error
    // text, different from that of a name never listed.
    engine::GameObject::DestroyImmediate(m_w->GetChildObject("Label"));
    EXPECT_EQ(ErrorOf([&] { m_w->GetText("Label"); }), "UIWindowBase GetChildObject error: W m_objects[Label] is null !!");
    // The query answers false for the destroyed child where the getters throw.
    EXPECT_FALSE(m_w->GetHasChildObject("Label"));
}

TEST_F(Element, SetTextTurnsBackslashNIntoALineBreak) {
    // The literal holds four characters, a, backslash, n and b, as text from a data table would;
    // the label must end up with three.
    m_w->SetText("Label", "a\\nb");
    EXPECT_EQ(m_w->GetText("Label")->text(), "a\nb");
    m_w->SetText("Label", "");
    EXPECT_EQ(m_w->GetText("Label")->text(), "");
}

TEST_F(Element, ItemsAreNumberedFoundByIndexAndRenumberedAfterClean) {
    for (int i = 0; i < 5; ++i) m_w->CreateItem("Cell", "Items");
    // Indexes count from 1 and keys from 0, so index 1 is Cell@0 and index 4 is Cell@3. Index 0 is
    // an error and does not mean the first item.
    EXPECT_EQ(m_w->GetItemByIndex("Cell", 1)->UIEventKey(), "W@0_Cell@0");
    EXPECT_EQ(ErrorOf([&] { m_w->GetItemByIndex("Cell", 0); }), "W GetItem Exception Dont find Item: Cell");
    EXPECT_EQ(m_w->GetItemByKey("W@0_Cell@3"), m_w->GetItemByIndex("Cell", 4));
    // Guide paths into created items.
    EXPECT_EQ(m_w->GetGuideDynamicCreateItem("Cell[-1].Button"), m_w->GetItemByIndex("Cell", 5)->GetChildObject("Button"));
    // Guide paths count from 0, with -1 for the last item: Cell[0] is index 1 of GetItemByIndex,
    // and Cell[-1] is index 5 of the five items here.
    EXPECT_EQ(m_w->GetGuideDynamicCreateItem("Cell[0]"), m_w->GetItemByIndex("Cell", 1)->gameObject());
    // A position past the end is logged and gives null, unlike GetItemByIndex, which throws.
    EXPECT_EQ(m_w->GetGuideDynamicCreateItem("Cell[9]"), nullptr);
    EXPECT_TRUE(m_log.Contains("GetGuideDynamicCreateItem error :UIEventKey W@0itemName Cell[9]"));
    EXPECT_EQ(m_w->GetGuideFixObject("Panel.Sub.Button"), m_w->GetUIBase("Panel")->GetUIBase("Sub")->GetChildObject("Button"));
    m_w->CleanItem();
    EXPECT_FALSE(m_w->GetItemIsExist("Cell"));
    EXPECT_EQ(m_w->CreateItem("Cell", "Items")->UIEventKey(), "W@0_Cell@0");
}

TEST_F(Element, AnItemsListenersGoWithItsDisposal) {
    UIBase* item = m_w->CreateItem("Cell", "Items");
    int clicks = 0;
    item->AddOnClickListener("Button", InputEventHandle<InputUIOnClickEvent>::Bind(&clicks, [&](InputUIOnClickEvent&) {
        ++clicks;
    }));
    // Cleaning must take the listener along with the item, since the next item gets the same key
    // and would otherwise answer to the old handler too.
    m_w->CleanItem();
    UIBase* again = m_w->CreateItem("Cell", "Items");  // the same key W@0_Cell@0, a pooled object
    again->AddOnClickListener("Button", InputEventHandle<InputUIOnClickEvent>::Bind(&clicks, [&](InputUIOnClickEvent&) {
        // Adding 10 tells the two handlers apart: a total of 11 would mean that the first one
        // still runs.
        clicks += 10;
    }, 1));
    engine::EventSystem::ClickAt(engine::ScenePath(again->GetChildObject("Button")->transform()));
    EXPECT_EQ(clicks, 10);
}

TEST_F(Element, RefreshOnAFrameworkEventOnlyWhileOpen) {
    m_w->AddEventListener(TestEvent::Changed);
    // The second registration of the same event must not add a second refresh; the journal shows a
    // single OnRefresh below.
    m_w->AddEventListener(TestEvent::Changed);
    g_journal.clear();
    GlobalEvent::DispatchEvent(TestEvent::Changed);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"W.OnRefresh"}));
    // The window goes to the cache and is not destroyed, so its event registration has to be
    // dropped on closing for it to stay quiet.
    UIManager::CloseUIWindow(m_w, false);
    g_journal.clear();
    GlobalEvent::DispatchEvent(TestEvent::Changed);
    EXPECT_TRUE(g_journal.empty());
}

TEST_F(Element, ClickKeysCarryTheParmAndEachHandlerSeesItsOwn) {
    UIBase* sub = m_w->GetUIBase("Panel")->GetUIBase("Sub");
    std::vector<std::string> a, b;
    sub->AddOnClickListener("Button", InputEventHandle<InputUIOnClickEvent>::Bind(&a, [&](InputUIOnClickEvent& e) {
        a.push_back(e.EventKey());
    }));
    sub->AddOnClickListener("Button", InputEventHandle<InputUIOnClickEvent>::Bind(&b, [&](InputUIOnClickEvent& e) {
        b.push_back(e.EventKey());
    }), "1");
    Tap("Normal/W/Panel/Sub/Button");
    // The key reads element, control, parameter, event. An empty parameter leaves two dots in a
    // row, and the parameter "1" fills the gap for the second handler.
    EXPECT_EQ(a, (std::vector<std::string>{"W@0_Panel@0_Sub@0.Button..Click"}));
    EXPECT_EQ(b, (std::vector<std::string>{"W@0_Panel@0_Sub@0.Button.1.Click"}));
    auto handler = InputEventHandle<InputUIOnClickEvent>::Bind(&b, [&](InputUIOnClickEvent&) {});
    // The handler was not registered with the parameter "2", so the search by control and
    // parameter finds no record and throws.
    EXPECT_EQ(ErrorOf([&] { sub->RemoveOnClickListener("Button", handler, "2"); }),
              "GetClickRegisterInfo Exception not find RegisterInfo by Button parm 2");
    // The element key resolves back to the element.
    EXPECT_EQ(UIManager::GetUIBaseByEventKey("W@0.Ok..Click"), m_w);
}

TEST_F(Element, ARemovedClickHandlerDoesNotRunOnTheNextTapAndTheOthersStillDo) {
    UIBase* sub = m_w->GetUIBase("Panel")->GetUIBase("Sub");
    std::vector<std::string> ran;
    // All handles share the owner &ran, so the tag is what sets them apart. The name is kept as a
    // pointer, which is fine for the string literals passed here.
    auto handler = [&ran](const char* name, long tag) {
        return InputEventHandle<InputUIOnClickEvent>::Bind(&ran, [&ran, name](InputUIOnClickEvent&) { ran.push_back(name); },
                                                           tag);
    };
    const auto a = handler("a", 1), b = handler("b", 2), c = handler("c", 3);
    sub->AddOnClickListener("Button", a);
    sub->AddOnClickListener("Button", b);  // the same key as a
    sub->AddOnClickListener("Button", c, "1");
    // Clears the list first and returns a copy, so each result holds one tap only.
    auto tap = [&] {
        ran.clear();
        EXPECT_NE(Tap("Normal/W/Panel/Sub/Button"), nullptr);
        return ran;
    };
    // Each record of a key listens on the button and raises the key, so with
    // two records of one key a tap runs a and b twice.
    ASSERT_EQ(tap(), (std::vector<std::string>{"a", "b", "a", "b", "c"}));
    struct Step {
        const InputEventHandle<InputUIOnClickEvent>* handle;
        const char* parm;
        std::vector<std::string> stillRun;
    };
    // The one added last first, so a removal that takes the first record of
    // the key shows.
    const Step steps[] = {{&b, "", {"a", "c"}}, {&c, "1", {"a"}}, {&a, "", {}}};
    for (const Step& step : steps) {
        // Taking out b must remove both its handler and its record: one record of the shared key
        // is left, so a runs once and not twice.
        sub->RemoveOnClickListener("Button", *step.handle, step.parm);
        EXPECT_EQ(tap(), step.stillRun) << "after removing a handler, parm '" << step.parm << "'";
    }
    EXPECT_EQ(ErrorOf([&] { sub->RemoveOnClickListener("Button", a); }),
              "GetClickRegisterInfo Exception not find RegisterInfo by Button parm ");
}

TEST_F(Element, PressAnimationDelaysTheHandlerAndSwallowsASecondTap) {
    int clicks = 0;
    m_w->AddOnClickListener("Ok", InputEventHandle<InputUIOnClickEvent>::Bind(&clicks, [&](InputUIOnClickEvent&) {
        ++clicks;
    }), "anim", true);
    engine::Button* ok = m_w->GetButton("Ok");
    // The window has a listener of its own on the same button, so its count is compared with the
    // value before the tap.
    const int before = m_w->m_clicks;  // the window's own listener, without animation
    Tap("Normal/W/Ok");
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(ok->interactable());
    // After 0.04 s the button is still shrunk and blocked. The five frames further down bring the
    // total to 0.14 s, by which time the animation has ended and the handler has run.
    Frames(2, 0.02f);
    EXPECT_LT(ok->transform()->localScale().x, 1.0f);
    Tap("Normal/W/Ok");  // during the tween: the button takes no click
    Frames(5, 0.02f);
    EXPECT_EQ(clicks, 1);
    // Only the first tap counted here as well: the button was not interactable when the second one
    // came.
    EXPECT_EQ(m_w->m_clicks, before + 1);
    EXPECT_TRUE(ok->interactable());
    EXPECT_EQ(ok->transform()->localScale().x, 1.0f);
    // With the proxies off no event comes, yet the button animates back.
    IInputProxyBase::SetActive(false);
    Tap("Normal/W/Ok");
    Frames(8, 0.02f);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ok->interactable());
}

TEST_F(Element, LongPressReportsDownLongAndUpButNoClick) {
    std::vector<InputUIEventType> seen;
    auto handler = InputEventHandle<InputUILongPressEvent>::Bind(&seen, [&](InputUILongPressEvent& e) {
        EXPECT_EQ(e.EventKey(), "W@0.Press..LongPress");
        seen.push_back(e.m_type);
    });
    m_w->AddLongPressListener("Press", handler);
    const std::string path = "UIManager/Canvas/Normal/W/Press";
    engine::EventSystem::PointerDownAt(path);
    // A press of 1.2 s is long enough for LongPress, and the release then gives no Click. The
    // second press lasts 0.3 s, so it has no LongPress and ends with PressUp followed by Click.
    Frames(12, 0.1f);  // 1.2 s
    engine::EventSystem::PointerUpAt(path);
    EXPECT_EQ(seen, (std::vector<InputUIEventType>{InputUIEventType::PressDown, InputUIEventType::LongPress,
                                                   InputUIEventType::PressUp}));
    seen.clear();
    engine::EventSystem::PointerDownAt(path);
    Frames(3, 0.1f);
    engine::EventSystem::PointerUpAt(path);
    EXPECT_EQ(seen, (std::vector<InputUIEventType>{InputUIEventType::PressDown, InputUIEventType::PressUp,
                                                   InputUIEventType::Click}));
    m_w->RemoveLongPressListener("Press", handler);
    EXPECT_TRUE(m_w->m_LongPressEvents.empty());
}

TEST_F(Element, SpritesSetOnAnElementAreGivenBackWhenItIsDisposed) {
    UIWindowBase* w = m_w;
    w->SetImageSprite("Ok", "icon", true);  // the Ok button's own image
    // Setting the same sprite again still counts as another use, so the element owes two releases.
    w->SetImageSprite("Ok", "icon", false);
    EXPECT_EQ(w->loadSpriteNames["icon"], 2);
    EXPECT_EQ(w->GetImage("Ok")->sprite(), "icon");
    // An unknown sprite is logged and does not throw; the two uses of icon are unaffected.
    w->SetImageSprite("Ok", "NoSuchSprite", false);
    EXPECT_TRUE(m_log.Contains("SetImageSprite 资源不存在! ->NoSuchSprite<-"));
    auto* controller = ResourceManager::GetLoadAssetsController();
    // Gives -1 when no cached path contains "icon", so the 0 expected at the end means an entry
    // that is still cached but has no users.
    auto count = [&] {
        for (const auto& [path, entry] : controller->assetsCaches)
            if (path.find("icon") != std::string::npos) return entry->refCount;
        return -1;
    };
    EXPECT_EQ(count(), 2);
    UIManager::DestroyUI(w);
    EXPECT_EQ(count(), 0);
}
