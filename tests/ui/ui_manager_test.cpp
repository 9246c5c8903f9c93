/*
 * Follows windows through their whole life: opened from a template or the cache, shown on the
 * layer of their type, closed into the cache, and destroyed into the object pool. The fixture
 * writes one window per layer and a few special ones, then listens to every window event. Events
 * and the windows' own hooks go into one shared journal, so tests can check their order as well as
 * their presence. Others look at the manager's tables and stacks, at animations that are cut
 * short, at callbacks and hooks that throw, and at the host interface through which other code
 * reaches the manager.
 */
#include <algorithm>

#include "TestWindows.h"
#include "UiFixture.h"
#include "app/IWindowHost.h"
#include "app/Upward.h"
#include "engine/ui/Selectable.h"
#include "ui/UIAnimManager.h"
#include "ui/UILayerManager.h"
#include "ui/UIStackManager.h"
#include "ui/UIWindowBase.h"
#include "ui/UIWindowLuaHelper.h"

using namespace uifw;
using Status = UIWindowBase::WindowStatus;

namespace {

class WindowManager : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        g_journal.clear();
        // The two switches are static and so shared by every JournalWindow; a test that turns one
        // on affects all windows open at the time.
        JournalWindow::s_throwOnOpen = false;
        JournalWindow::s_throwOnRemoveListeners = false;
        const char* layers[] = {"GameUI", "Fixed", "Normal", "TopBar", "Upper", "PopUp"};
        for (const char* l : layers) Add(std::string(l) + "Win", Window(std::string(l) + "Win", "JournalWindow", l, {}, {}));
        Add("MailWindow", Window("MailWindow", "JournalWindow", "Normal", {ButtonNode("Ok", 0, -300)}, {"Ok"}));
        Add("SlowWindow", Window("SlowWindow", "SlowWindow", "PopUp", {}, {}));
        // A template without a window component, for the test of templates that cannot be opened
        // as windows.
        Add("Plain", Node("Plain", {Stretch()}));
        Add("LuaWindow", Window("LuaWindow", "UIWindowLuaHelper", "Normal", {}, {}));
        Reload();
        UIManager::Init();
        // Every window event, in order.
        for (int e = 0; e <= 12; ++e)
            UISystemEvent::RegisterAllUIEvent(static_cast<UIEvent>(e), UICallBack::Bind(&g_journal, [e](UIWindowBase* w, const ObjectArray&) {
                                                   // Events are written with a colon and the window's
                                                   // own hooks with a dot, so MailWindow:OnOpen and
                                                   // MailWindow.OnOpen are two separate steps in the
                                                   // journal. The last argument gives each of the
                                                   // callbacks, which share one owner, a tag of its
                                                   // own.
                                                   g_journal.push_back(w->gameObject()->name() + ":" +
                                                                       engine::TypeRegistry::EnumName(static_cast<UIEvent>(e)));
                                               }, e));
    }
    void TearDown() override {
        // Other suites open these windows too: they must open and close plainly.
        JournalWindow::s_throwOnOpen = false;
        JournalWindow::s_throwOnRemoveListeners = false;
        UiFixture::TearDown();
    }
    // Hands over the entries and empties the journal, so each call shows what happened since the
    // one before. Calling it without using the result just drops the entries so far.
    static std::vector<std::string> Journal() {
        auto j = g_journal;
        g_journal.clear();
        return j;
    }
};

// A window's state as a window event listener saw it.
struct Seen {
    std::string event;
    Status status;
    // In order: found by name and by instance among the open windows, still in the cache, active
    // in the scene, last on its type's stack, last child of its layer, and whether the journal
    // already has the window's OnOpen hook.
    bool inOpenTable, cached, active, topOfStack, topOfLayer, hookRan;
    // The defaulted operator compares every field, which is what lets whole lists of Seen be
    // compared at once.
    bool operator==(const Seen&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; it has to
// stay in the same namespace as Seen.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.event << " status " << static_cast<int>(s.status) << " open " << s.inOpenTable << " cached " << s.cached
        << " active " << s.active << " topOfStack " << s.topOfStack << " topOfLayer " << s.topOfLayer << " hookRan "
        << s.hookRan;
}

}  // namespace

TEST_F(WindowManager, OpeningRaisesTheEventsInOrderAndIsOpenBeforeItReturns) {
    int called = 0;
    // The callback runs once the window has reached Open, which is after the enter animation and
    // not merely after creation.
    UIWindowBase* w = UIManager::OpenUIWindow("MailWindow", UICallBack::Bind(&called, [&](UIWindowBase* ui, const ObjectArray&) {
        EXPECT_EQ(ui->windowStatus, Status::Open);
        ++called;
    }));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowStatus, Status::Open);
    EXPECT_EQ(called, 1);
    // Each event comes before the hook of the same name. The whole list is there without running a
    // frame, so for this window the enter animation begins and ends inside the opening call.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"MailWindow:OnInit", "MailWindow.OnInit", "MailWindow:OnOpen",
                                                   "MailWindow.OnOpen", "MailWindow:OnOpened", "MailWindow:OnStartEnterAnim",
                                                   "MailWindow:OnCompleteEnterAnim", "MailWindow.OnCompleteEnterAnim"}));
    EXPECT_TRUE(w->gameObject()->activeInHierarchy());
    EXPECT_EQ(w->UIEventKey(), "MailWindow@0");
}

TEST_F(WindowManager, WindowsSitOnTheLayerOfTheirTypeAndStacksTrackFourTypes) {
    const char* layers[] = {"GameUI", "Fixed", "Normal", "TopBar", "Upper", "PopUp"};
    for (const char* l : layers) {
        UIWindowBase* w = UIManager::OpenUIWindow(std::string(l) + "Win");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->transform()->parent()->gameObject()->name(), l);
        EXPECT_EQ(w->transform()->parent()->parent()->gameObject()->name(), "Canvas");
    }
    UIStackManager* stacks = UIManager::StackManager();
    EXPECT_EQ(stacks->GetLastUI(UIType::Normal), UIManager::GetUI("NormalWin"));
    EXPECT_EQ(stacks->GetLastUI(UIType::PopUp), UIManager::GetUI("PopUpWin"));
    EXPECT_EQ(UIManager::GetNormalUICount(), 1);
    // The two types without a stack, GameUI and Upper, are refused with the same text.
    EXPECT_EQ(ErrorOf([] { UIManager::CloseLastUI(UIType::GameUI); }), "CloseLastUIWindow does not support GameUI");
    EXPECT_EQ(ErrorOf([] { UIManager::CloseLastUI(UIType::Upper); }), "CloseLastUIWindow does not support GameUI");
    UIManager::CloseLastUI(UIType::TopBar);
    EXPECT_EQ(UIManager::GetUI("TopBarWin"), nullptr);
    UIManager::CloseLastUI(UIType::TopBar);  // empty stack: nothing
    // A window on the PopUp layer takes a tap where it covers one below.
    EXPECT_TRUE(UIManager::GetUI("PopUpWin")->gameObject()->activeInHierarchy());
}

TEST_F(WindowManager, CloseLastClosesTheNewestWindowOfThatTypeOnly) {
    struct Case {
        UIType type;
        const char* name;
    };
    const Case cases[] = {{UIType::Fixed, "FixedWin"}, {UIType::Normal, "NormalWin"}, {UIType::TopBar, "TopBarWin"},
                          {UIType::PopUp, "PopUpWin"}};
    // Two instances of each type, the types interleaved: @0 opened first, @1 last.
    std::vector<UIWindowBase*> all;
    // Going round by round puts a window of another type between two of the same type, so closing
    // the newest window overall would give a different result from closing the newest of one type.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) all.push_back(UIManager::OpenUIWindow(c.name));
    // Lists the keys of the windows still open, in the order they were first opened, because it
    // walks the fixed list and not the manager's tables.
    auto open = [&] {
        std::vector<std::string> keys;
        for (UIWindowBase* w : all)
            if (UIManager::GetIsExits(w)) keys.push_back(w->UIEventKey());
        return keys;
    };
    std::vector<std::string> expected = open();
    // Two rounds of four names give eight different keys. This must hold before the loop, which
    // erases each key as its window closes and relies on finding it.
    ASSERT_EQ(expected.size(), 8u);
    // The newest first, type by type, then the older ones; nothing else moves.
    for (const char* id : {"@1", "@0"}) {
        for (const Case& c : cases) {
            UIManager::CloseLastUI(c.type);
            expected.erase(std::find(expected.begin(), expected.end(), std::string(c.name) + id));
            EXPECT_EQ(open(), expected) << c.name << id;
            // The window just closed is the one the cache offers for its name, so the second pass
            // expects @0 although @1 is cached too.
            EXPECT_EQ(UIManager::GetHideUI(c.name)->UIEventKey(), std::string(c.name) + id);
        }
    }
    // Every stack has run dry by now; closing the last window of an empty stack does nothing and
    // does not throw.
    for (const Case& c : cases) UIManager::CloseLastUI(c.type);  // empty stacks: nothing
    EXPECT_TRUE(open().empty());

    // A window opened again is the newest, though it was first opened first.
    UIWindowBase* mail = UIManager::OpenUIWindow("MailWindow");
    UIWindowBase* plain = UIManager::OpenUIWindow("NormalWin");
    UIManager::CloseUIWindow(mail, false);
    // The cached window is used again and must go to the top of the stack. Had it kept its old
    // place, CloseLastUI would take NormalWin instead.
    ASSERT_EQ(UIManager::OpenUIWindow("MailWindow"), mail);
    UIManager::CloseLastUI(UIType::Normal);
    EXPECT_FALSE(UIManager::GetIsExits(mail));
    EXPECT_TRUE(UIManager::GetIsExits(plain));
}

// What an OnOpen listener sees: the window already out of the cache, in the
// open table, active, on top of its stack and its layer, status OpenAnim,
// and its own OnOpen hook not run yet; at OnOpened the hook has run.
TEST_F(WindowManager, AtTheOpenEventTheWindowIsOpenOnTopAndItsHookComesAfter) {
    std::vector<Seen> seen;
    for (UIEvent e : {UIEvent::OnOpen, UIEvent::OnOpened}) {
        const std::string name = engine::TypeRegistry::EnumName(e);
        UISystemEvent::RegisterEvent("MailWindow", e, UICallBack::Bind(&seen, [&seen, name](UIWindowBase* w, const ObjectArray&) {
            // Siblings are drawn in order, the last one on top, so being the layer's last child
            // means being in front of the other windows there.
            engine::Transform* layer = w->transform()->parent();
            seen.push_back({name, w->windowStatus, UIManager::GetUI("MailWindow") == w && UIManager::GetIsExits(w),
                            UIManager::GetIsExitsHide(w), w->gameObject()->activeInHierarchy(),
                            UIManager::StackManager()->GetLastUI(UIType::Normal) == w,
                            layer && layer->GetChild(layer->childCount() - 1) == w->transform(),
                            std::find(g_journal.begin(), g_journal.end(), "MailWindow.OnOpen") != g_journal.end()});
        }, static_cast<long>(e)));
    }
    // The two rows differ in the last field alone: between OnOpen and OnOpened nothing changes but
    // the window's own hook having run.
    const std::vector<Seen> expected = {{"OnOpen", Status::OpenAnim, true, false, true, true, true, false},
                                        {"OnOpened", Status::OpenAnim, true, false, true, true, true, true}};
    // Created; then opened again from the cache above another Normal window.
    UIWindowBase* mail = UIManager::OpenUIWindow("MailWindow");
    EXPECT_EQ(seen, expected);
    UIManager::OpenUIWindow("NormalWin");
    UIManager::CloseUIWindow(mail, false);
    seen.clear();
    // The journal still holds the hook entry of the first opening, which would make hookRan true
    // too early the second time.
    Journal();
    ASSERT_EQ(UIManager::OpenUIWindow("MailWindow"), mail);
    EXPECT_EQ(seen, expected);
}

TEST_F(WindowManager, InstancesOfOneNameGetFreeIdentifiers) {
    UIWindowBase* a = UIManager::OpenUIWindow("MailWindow");
    UIWindowBase* b = UIManager::OpenUIWindow("MailWindow");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->UIEventKey(), "MailWindow@0");
    EXPECT_EQ(b->UIEventKey(), "MailWindow@1");
    // With several instances open, lookup by name gives the one opened last.
    EXPECT_EQ(UIManager::GetUI("MailWindow"), b);
    UIManager::CloseUIWindow(a, false);
    EXPECT_EQ(UIManager::OpenUIWindow("MailWindow"), a);  // reused, id 0
    UIWindowBase* c = UIManager::OpenUIWindow("MailWindow");
    // Window a came back from the cache with its number 0, and b still has 1, so the new instance
    // gets 2.
    EXPECT_EQ(c->UIID(), 2);
    EXPECT_EQ(UIManager::GetUIWindowByEventKey("MailWindow@1"), b);
    EXPECT_NE(ErrorOf([] { UIManager::GetUIWindowByEventKey("MailWindow@7"); })
                  .find("UIManager: GetUIWindowByEventKey error dont find UI name: ->MailWindow@7<-  MailWindow"),
              std::string::npos);
}

TEST_F(WindowManager, IdentifierScanRestartsAfterEachBump) {
    UIWindowBase* a = UIManager::OpenUIWindow("MailWindow");
    UIWindowBase* b = UIManager::OpenUIWindow("MailWindow");
    a->m_UIID = 3;
    b->m_UIID = 2;
    // Take a candidate of 2: it passes a, which has 3, then meets b and becomes 3. Without going
    // back to the start, the clash with a would be missed and 3 given out twice; with it, 3 is
    // found taken and the result is 4.
    EXPECT_EQ(UIManager::GetUIID("MailWindow"), 4);
}

TEST_F(WindowManager, CloseCallbackRunsBeforeOnCloseWithAndWithoutAnimation) {
    for (bool anim : {false, true}) {
        UIWindowBase* w = UIManager::OpenUIWindow("MailWindow");
        // Drops the opening entries, so that what is searched below belongs to the closing.
        Journal();
        // The callback writes into the same journal as the hooks, which makes its place among them
        // visible.
        UIManager::CloseUIWindow(w, anim, UICallBack::Bind(&g_journal, [](UIWindowBase*, const ObjectArray&) {
            g_journal.push_back("callback");
        }));
        auto j = Journal();
        auto cb = std::find(j.begin(), j.end(), "callback");
        auto close = std::find(j.begin(), j.end(), "MailWindow.OnClose");
        ASSERT_NE(cb, j.end());
        ASSERT_NE(close, j.end());
        EXPECT_LT(cb - j.begin(), close - j.begin()) << anim;
        // This holds for the animated close too, with no frame run: the exit animation of this
        // window ends within the call.
        EXPECT_EQ(j.back(), "MailWindow:OnClosed");
        EXPECT_EQ(w->windowStatus, Status::Close);
        EXPECT_FALSE(w->gameObject()->activeSelf());
        EXPECT_EQ(UIManager::GetHideUI("MailWindow"), w);
    }
}

TEST_F(WindowManager, ClosingWhatIsNotOpenLogsByNameAndThrowsByInstance) {
    UIManager::CloseUIWindow("MailWindow");
    EXPECT_TRUE(m_log.Contains("CloseUIWindow Error UI ->MailWindow<-  not Exist!"));
    UIWindowBase* w = UIManager::OpenUIWindow("MailWindow");
    UIManager::CloseUIWindow(w, false);
    Journal();
    // The same mistake made with an instance is an error for the caller, where the name version
    // above only logs.
    EXPECT_NE(ErrorOf([&] { UIManager::CloseUIWindow(w, false); }).find("UIManager: RemoveUI error dont find UI: ->MailWindow<-"),
              std::string::npos);
    // The window is looked up before any event or hook, so a refused close leaves no half-finished
    // steps.
    EXPECT_TRUE(Journal().empty());  // no hook ran
}

TEST_F(WindowManager, HideAndShowKeepTheWindowOpenAndOnItsStack) {
    UIWindowBase* w = UIManager::OpenUIWindow("NormalWin");
    UIManager::HideUI("NormalWin");
    EXPECT_EQ(w->windowStatus, Status::Hide);
    EXPECT_FALSE(w->gameObject()->activeSelf());
    // Unlike a closed window, a hidden one is still found as open and still counts on its stack,
    // so ShowUI can bring it back without opening it again.
    EXPECT_EQ(UIManager::GetUI("NormalWin"), w);
    EXPECT_EQ(UIManager::GetNormalUICount(), 1);
    UIManager::ShowUI("NormalWin");
    EXPECT_EQ(w->windowStatus, Status::Open);
    EXPECT_TRUE(w->gameObject()->activeSelf());
    EXPECT_EQ(UIManager::HideUI("Nope"), nullptr);
}

TEST_F(WindowManager, NamedListenersRunAfterAllWindowListenersEvenWhenThoseThrow) {
    std::vector<std::string> seen;
    UISystemEvent::RegisterAllUIEvent(UIEvent::OnOpen, UICallBack::Bind(&seen, [](UIWindowBase*, const ObjectArray&) {
        // Thrown from a listener for all windows. The dispatcher must catch and log it, or the
        // named listeners that come next would not run.
        throw std::runtime_error("all broke");
    }));
    UISystemEvent::RegisterEvent("MailWindow", UIEvent::OnOpen, UICallBack::Bind(&seen, [&](UIWindowBase* w, const ObjectArray&) {
        seen.push_back(w->UIEventKey());
    }, 1));
    UIManager::OpenUIWindow("MailWindow");
    UIManager::OpenUIWindow("MailWindow");
    // Opened to show that a named listener stays silent for other windows: two entries are
    // expected after three openings.
    UIManager::OpenUIWindow("NormalWin");
    EXPECT_EQ(seen, (std::vector<std::string>{"MailWindow@0", "MailWindow@1"}));
    EXPECT_TRUE(m_log.Contains("UISystemEvent Dispatch error:"));
    // Taking out a listener that was not registered is logged and does not throw.
    UISystemEvent::RemoveEvent("Nope", UIEvent::OnOpen, UICallBack());
    EXPECT_TRUE(m_log.Contains("RemoveEvent 不存在的事件！ UIName Nope UIEvent OnOpen"));
}

TEST_F(WindowManager, ThrowingOnOpenIsLoggedAndTheWindowStillOpens) {
    JournalWindow::s_throwOnOpen = true;
    UIWindowBase* w = UIManager::OpenUIWindow("NormalWin");
    // The exception from the hook is caught inside the opening, which goes on to the end, so the
    // caller still gets an open window.
    EXPECT_EQ(w->windowStatus, Status::Open);
    EXPECT_TRUE(m_log.Contains("NormalWin OnOpen Exception: open broke"));
}

TEST_F(WindowManager, ClosingDuringTheEnterAnimationStopsIt) {
    int opened = 0;
    UIWindowBase* w = UIManager::OpenUIWindow("SlowWindow", UICallBack::Bind(&opened, [&](UIWindowBase*, const ObjectArray&) {
        ++opened;
    }));
    // The enter animation of SlowWindow takes several frames, so the call returns while it is
    // still running and the callback has yet to come.
    EXPECT_EQ(w->windowStatus, Status::OpenAnim);
    Frames(1);
    UIManager::CloseUIWindow(w, false);
    // Ten frames are well past the four that are enough for a full animation further down, so a
    // completion that had been left pending would show up by now.
    Frames(10);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(w->windowStatus, Status::Close);
    auto j = Journal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "SlowWindow:OnCompleteEnterAnim"), 0);
    // Reopened, it animates again to the end.
    UIManager::OpenUIWindow("SlowWindow");
    // Reopening starts a new animation that the earlier stop must not affect.
    Frames(4);
    EXPECT_EQ(w->windowStatus, Status::Open);
}

TEST_F(WindowManager, AnimatedCloseLeavesTheOpenTableAtOnceAndCachesAtTheEnd) {
    UIWindowBase* w = UIManager::OpenUIWindow("SlowWindow");
    Frames(4);
    UIManager::CloseUIWindow(w, true);
    EXPECT_EQ(w->windowStatus, Status::CloseAnim);
    // While the exit animation runs, the window is in neither table: no longer open, and not yet
    // cached, so it cannot be taken for reuse before it has finished.
    EXPECT_EQ(UIManager::GetUI("SlowWindow"), nullptr);
    EXPECT_FALSE(UIManager::GetIsExitsHide(w));
    Frames(4);
    EXPECT_EQ(w->windowStatus, Status::Close);
    EXPECT_TRUE(UIManager::GetIsExitsHide(w));
}

TEST_F(WindowManager, DestroyedWindowsLeaveEveryTableStackAndAnimation) {
    UIWindowBase* mail = UIManager::OpenUIWindow("MailWindow");
    UIWindowBase* slow = UIManager::OpenUIWindow("SlowWindow");  // still animating
    UIManager::DestroyUI(mail);
    EXPECT_EQ(UIManager::GetUI("MailWindow"), nullptr);
    EXPECT_EQ(UIManager::GetNormalUICount(), 0);
    // Destroying a window parks its object in the pool under the template name; it does not go to
    // the manager's cache of closed windows.
    EXPECT_EQ(SceneObjectManager::GetRecyclePool()["MailWindow"].size(), 1u);
    EXPECT_TRUE(m_log.Contains("UIManager DestroyUI MailWindow"));
    UIManager::DestroyAllUI();
    EXPECT_FALSE(UIManager::AnimManager()->IsAnimating(slow));
    EXPECT_EQ(UIManager::StackManager()->GetLastUI(UIType::PopUp), nullptr);
    // The sweep came in the middle of the enter animation. These frames would let it finish if it
    // were still registered, and the journal would then hold its completion.
    Frames(5);
    auto j = Journal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "SlowWindow:OnCompleteEnterAnim"), 0);
    // Reopening after the sweep takes the parked object and initialises it anew.
    UIManager::DestroyAllHideUI();  // empty cache: nothing
    UIWindowBase* again = UIManager::OpenUIWindow("MailWindow");
    EXPECT_EQ(again->windowStatus, Status::Open);
    EXPECT_EQ(UIManager::GetNormalUICount(), 1);
}

TEST_F(WindowManager, OneWindowFailingToCloseDoesNotKeepTheOthersOpen) {
    UIManager::OpenUIWindow("MailWindow");
    UIManager::OpenUIWindow("NormalWin");
    UIManager::OpenUIWindow("PopUpWin");
    // Makes each window throw while its listeners are being removed, in the middle of closing.
    JournalWindow::s_throwOnRemoveListeners = true;
    UIManager::CloseAllUI(false);
    JournalWindow::s_throwOnRemoveListeners = false;
    EXPECT_EQ(UIManager::GetUI("MailWindow"), nullptr);
    EXPECT_EQ(UIManager::GetUI("NormalWin"), nullptr);
    EXPECT_EQ(UIManager::GetUI("PopUpWin"), nullptr);
    // One error per window: the failure is caught for each in turn, so the loop reaches all three
    // and each still leaves the open table.
    EXPECT_EQ(m_log.Errors().size(), 3u);
}

TEST_F(WindowManager, MissingTemplatesAndTemplatesWithoutAWindowOpenNothing) {
    const std::string missing = ErrorOf([] { UIManager::OpenUIWindow("Nope"); });
    EXPECT_NE(missing.find("->nope<-"), std::string::npos) << missing;  // the pool's error
    // Here the object does get created before the missing component is noticed, so it must be
    // cleaned up again; the checks below look for traces in the tables, the scene and the pool.
    EXPECT_EQ(ErrorOf([] { UIManager::OpenUIWindow("Plain"); }),
              "CreateUIWindow Error : ->Plain<- don't have UIWindowBase Component!");
    EXPECT_TRUE(UIManager::s_UIs["Plain"].empty());
    EXPECT_TRUE(UIManager::s_hideUIs["Plain"].empty());
    // Runs a frame before searching the scene, so that an object whose destruction is put off to
    // the end of the frame is gone.
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find("Plain"), nullptr);
    EXPECT_TRUE(SceneObjectManager::GetCreatePool()["Plain"].empty());
    // Through the window host the failure is logged and answers null.
    m_log.Clear();
    // The same call on the manager throws; the host turns the exception into a log entry and a
    // null result.
    EXPECT_EQ(CallUpward(&IWindowHost::OpenUIWindow, std::string("Nope")), nullptr);
    EXPECT_TRUE(m_log.Contains("OpenUIWindow Nope failed: "));
}

TEST_F(WindowManager, ATapOnAButtonReachesItsHandlerThroughTheBus) {
    auto* w = static_cast<JournalWindow*>(UIManager::OpenUIWindow("MailWindow"));
    ASSERT_NE(Tap("Normal/MailWindow/Ok"), nullptr);
    EXPECT_EQ(w->m_clickKeys, (std::vector<std::string>{"MailWindow@0.Ok..Click"}));
    UIManager::CloseUIWindow(w, false);
    // The window is the cached one, and its OnOpen adds the click listener again. If closing had
    // left the old one in place, the second tap would count twice and the total would be 3 instead
    // of 2.
    UIManager::OpenUIWindow("MailWindow");  // OnOpen registers again: one handler
    Tap("Normal/MailWindow/Ok");
    EXPECT_EQ(w->m_clicks, 2);
    // Input off: the tap reaches nothing.
    CallUpward(&IWindowHost::SetEventSystemEnable, false);
    // With input switched off the tap must change nothing, so the count is still 2 after input is
    // back on.
    Tap("Normal/MailWindow/Ok");
    CallUpward(&IWindowHost::SetEventSystemEnable, true);
    EXPECT_EQ(w->m_clicks, 2);
}

TEST_F(WindowManager, WindowHostIgnoresWindowsTheManagerNoLongerHolds) {
    UIWindowBase* w = CallUpward(&IWindowHost::OpenUIWindow, std::string("MailWindow"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(CallUpward(&IWindowHost::WindowIsOpen, w));
    // The host gives the type as a plain number.
    EXPECT_EQ(CallUpward(&IWindowHost::WindowType, w), 2);
    EXPECT_EQ(CallUpward(&IWindowHost::WindowClassName, w), "JournalWindow");
    // From here on w is a pointer the manager no longer holds. The host calls below still accept
    // it and answer false or null, or just log.
    UIManager::DestroyUI(w);
    Frames(1);
    EXPECT_FALSE(CallUpward(&IWindowHost::WindowIsOpen, w));
    CallUpward(&IWindowHost::CloseUIWindow, w, true);  // logged, nothing else
    EXPECT_EQ(CallUpward(&IWindowHost::WindowObject, w), nullptr);
}

TEST_F(WindowManager, AsyncOpeningLoadsThenOpensAndGivesItsLoadBack) {
    UIWindowBase* opened = nullptr;
    CallUpward(&IWindowHost::OpenUIAsync, std::string("MailWindow"),
               std::function<void(UIWindowBase*)>([&](UIWindowBase* w) { opened = w; }));
    // Opening finishes in a later frame. The loop ends as soon as the callback has delivered a
    // window and gives up after five frames.
    for (int i = 0; i < 5 && !opened; ++i) Frames(1);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, UIManager::GetUI("MailWindow"));
    // Starts out non-null, so that null at the end shows the callback ran and reported the
    // failure; a callback that did not come would leave the old pointer.
    UIWindowBase* missing = opened;
    CallUpward(&IWindowHost::OpenUIAsync, std::string("Nope"),
               std::function<void(UIWindowBase*)>([&](UIWindowBase* w) { missing = w; }));
    for (int i = 0; i < 5 && missing; ++i) Frames(1);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(WindowManager, AThrowingCloseCallbackIsLoggedAndTheWindowIsStillCached) {
    for (bool anim : {false, true}) {
        UIWindowBase* w = UIManager::OpenUIWindow("MailWindow");
        UIManager::CloseUIWindow(w, anim, UICallBack::Bind(&g_journal, [](UIWindowBase*, const ObjectArray&) {
            throw std::runtime_error("callback broke");
        }));
        // The callback runs before the window is put away, so its exception must not end the
        // closing early. The second round depends on this too, as it opens the same name again.
        EXPECT_TRUE(UIManager::GetIsExitsHide(w)) << anim;
        EXPECT_EQ(w->windowStatus, Status::Close);
    }
    EXPECT_TRUE(m_log.Contains("callback broke"));
}

TEST_F(WindowManager, ScriptWindowClassOpensAndClosesAsAPlainWindow) {
    UIWindowBase* w = UIManager::OpenUIWindow("LuaWindow");
    ASSERT_NE(w, nullptr);
    // The component class comes from the template by name; the cast confirms that the script
    // window class was created and not some other window.
    EXPECT_NE(dynamic_cast<UIWindowLuaHelper*>(w), nullptr);
    EXPECT_EQ(w->windowStatus, Status::Open);
    EXPECT_EQ(w->transform()->parent()->gameObject()->name(), "Normal");
    // Closes with the default arguments, then runs one frame before looking the window up.
    UIManager::CloseUIWindow(w);
    engine::Engine::RunFrame(0.02f);
    EXPECT_EQ(UIManager::GetUI("LuaWindow"), nullptr);
}
