/*
 * Checks how the application moves from one status to the next, and how a status keeps its list of
 * windows, with fakes for windows, fades and memory checks. The statuses and the fakes write to
 * one shared journal, so a test compares the whole order of effects with a literal list. A faded
 * switch is tested in two halves: the call only stores a fade request, and the test then invokes
 * the stored afterIn callback to stand for the moment of full black. The window tests use plain
 * structs whose pointers are cast to the window type and back. The journal is global, so the
 * fixture clears it in SetUp.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/ApplicationManager.h"
#include "app/ApplicationStatusManager.h"
#include "app/IApplicationStatus.h"
#include "app/StartupHooks.h"
#include "engine/Engine.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"
#include "support/UpwardFakes.h"

namespace {

// The manager creates the status objects, not the tests, so the objects reach the journal as a
// global.
std::vector<std::string> g_journal;

// A status that records its hooks and throws where asked.
class JournalStatus : public IApplicationStatus {
public:
    // Both flags are read after the journal line is written, so a hook that throws still shows up
    // in the journal.
    bool failEnter = false;
    bool failExit = false;
    // Counted instead of journaled, so frames and GUI passes add no lines to the order being
    // compared.
    int updates = 0, guis = 0;

    // Label for journal lines only. The manager works with the class name, so "Hall" in the
    // journal goes with "HallStatus" in the recorded name.
    virtual std::string Name() const = 0;
    void OnCreate() override { g_journal.push_back(Name() + ".OnCreate"); }
    void EnterStatusTestData() override { g_journal.push_back(Name() + ".TestData"); }
    void OnEnterStatus() override {
        g_journal.push_back(Name() + ".Enter");
        if (failEnter) throw std::runtime_error("enter broke");
    }
    void OnExitStatus() override {
        g_journal.push_back(Name() + ".Exit");
        if (failExit) throw std::runtime_error("exit broke");
    }
    void OnUpdate() override { ++updates; }
    void OnGUI() override { ++guis; }
};

class HallStatus : public JournalStatus {
public:
    std::string Name() const override { return "Hall"; }
};
// Registration ties the class to its name and base, which lets the string forms such as
// EnterTestModel("HallStatus") create it.
MUSEUM_REGISTER_TYPE(HallStatus, IApplicationStatus);

class RuinsStatus : public JournalStatus {
public:
    std::string Name() const override { return "Ruins"; }
};
MUSEUM_REGISTER_TYPE(RuinsStatus, IApplicationStatus);

// Fails before it can be entered. It derives straight from IApplicationStatus, so it leaves no
// journal lines of its own.
class BrokenCreateStatus : public IApplicationStatus {
public:
    void OnCreate() override { throw std::runtime_error("create broke"); }
};
MUSEUM_REGISTER_TYPE(BrokenCreateStatus, IApplicationStatus);

// A window stand-in: the fake window host maps the fake pointer back to it.
struct FakeWindow {
    // Serves as the journal label and, in the window list tests, as the name by which OpenUI finds
    // the window.
    std::string cls;
    int type = 0;
    engine::GameObject* go = nullptr;
    bool open = true;
};
// The result is only a handle. It points at a FakeWindow, so using a member of UIWindowBase
// through it would read the wrong object; the fakes turn it back with F first. The FakeWindow has
// to stay at its address while a status lists it.
UIWindowBase* W(FakeWindow& w) { return reinterpret_cast<UIWindowBase*>(&w); }
FakeWindow* F(UIWindowBase* w) { return reinterpret_cast<FakeWindow*>(w); }
std::string nameOf(UIWindowBase* w) { return F(w)->cls; }

// Arguments of one fade call, kept so that a test can check the times and invoke the callbacks
// when it chooses.
struct FadeRequest {
    float in, delay, out, initialDelay;
    bool force;
    CallBack<> afterIn, afterOut;
};

class StatusMachine : public AppFixture {
protected:
    // Runs before each test and again for each case of the exception test, so it has to clear both
    // the journal and the stored fades.
    void SetUp() override {
        AppFixture::SetUp();
        g_journal.clear();
        m_fades.clear();
        using H = StartupHooks;
        m_windows.SetEventSystemEnableFn = [](bool on) { g_journal.push_back(on ? "input on" : "input off"); };
        // Reads m_needRelease through the fixture at call time, so a test can change the answer
        // after SetUp.
        m_memory.NeedReleaseMemoryFn = [this] {
            g_journal.push_back("memory?");
            return m_needRelease;
        };
        m_memory.FreeMemoryFn = [] { g_journal.push_back("free memory"); };
        // Calls neither callback, so a faded switch stays pending until a test invokes afterIn
        // itself.
        H::CameraFadeInToOut = [this](float in, float delay, float out, const CallBack<>& afterIn,
                                      const CallBack<>& afterOut, float initialDelay, bool force) {
            g_journal.push_back("fade");
            // The braces follow the field order of FadeRequest, not the parameter order of the
            // hook: initialDelay and force move ahead of the two callbacks.
            m_fades.push_back({in, delay, out, initialDelay, force, afterIn, afterOut});
            return true;
        };
        m_windows.CloseUIWindowFn = [](UIWindowBase* w, bool anim) {
            g_journal.push_back("close " + nameOf(w) + (anim ? " anim" : " now"));
        };
        // The cast needs each announced status to be a JournalStatus. BrokenCreateStatus is not
        // one, so its test depends on the status not being announced.
        ApplicationStatusManager::OnStatusChangeCallBack.Add(this, [](IApplicationStatus* s) {
            g_journal.push_back("changed " + dynamic_cast<JournalStatus*>(s)->Name());
        });
    }

    // Makes Hall current without fade and clears the journal.
    HallStatus* StartInHall() {
        // Clearing afterwards drops the create and enter lines of Hall, so an expected list begins
        // with the switch under test.
        ApplicationStatusManager::EnterStatus<HallStatus>(false);
        g_journal.clear();
        return ApplicationStatusManager::GetStatus<HallStatus>();
    }

    bool m_needRelease = true;
    std::vector<FadeRequest> m_fades;
    testsupport::FakeWindowHost m_windows;
    testsupport::FakeMemoryMonitor m_memory;
};

TEST_F(StatusMachine, FadedSwitchRunsInsideTheFadeWhenTheScreenIsBlack) {
    HallStatus* hall = StartInHall();
    FakeWindow w{"HallWindow"};
    m_windows.OpenUIWindowFn = [&](const std::string&) { return W(w); };
    hall->OpenUI("HallWindow");
    ApplicationStatusManager::SetFadeTime(0.3f, 0.2f, 0.6f);

    // The call returns with the switch merely requested: input is off, and Hall stays current
    // until the fade calls back.
    ApplicationStatusManager::EnterStatus("RuinsStatus");
    EXPECT_EQ(g_journal, (std::vector<std::string>{"input off", "fade"}));
    ASSERT_EQ(m_fades.size(), 1u);
    EXPECT_FLOAT_EQ(m_fades[0].in, 0.3f);
    EXPECT_FLOAT_EQ(m_fades[0].delay, 0.2f);
    EXPECT_FLOAT_EQ(m_fades[0].out, 0.6f);
    EXPECT_FLOAT_EQ(m_fades[0].initialDelay, 0.0f);
    EXPECT_FALSE(m_fades[0].force);
    // The whole switch hangs on afterIn; nothing is left to do when the fade ends.
    EXPECT_TRUE(m_fades[0].afterOut.IsEmpty());
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatus, hall);

    g_journal.clear();
    m_fades[0].afterIn.Invoke();  // fully black
    // Input comes back before any hook runs, and the window closes without animation, as the black
    // screen hides it. Hall exits and memory is freed before Ruins is created, so the two statuses
    // do not overlap.
    const std::vector<std::string> expected = {"input on",    "close HallWindow now", "Hall.Exit",    "memory?",
                                               "free memory", "Ruins.OnCreate",       "Ruins.Enter", "changed Ruins"};
    EXPECT_EQ(g_journal, expected);
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "RuinsStatus");
    // The window has also left the list of Hall, besides being handed to the close call.
    EXPECT_EQ(hall->GetUIListCount(), 0);
}

// The test above sets other times, so these expectations also need the defaults to be back in
// place between tests.
TEST_F(StatusMachine, DefaultFadeTimesAreHalfATenthAndFourTenths) {
    StartInHall();
    ApplicationStatusManager::EnterStatus<RuinsStatus>();
    ASSERT_EQ(m_fades.size(), 1u);
    EXPECT_FLOAT_EQ(m_fades[0].in, 0.5f);
    EXPECT_FLOAT_EQ(m_fades[0].delay, 0.1f);
    EXPECT_FLOAT_EQ(m_fades[0].out, 0.4f);
}

// With no fade hook the switch runs inside the call. Input goes off and on again before Hall
// exits, whereas a switch without fade keeps it off until Ruins has been entered.
TEST_F(StatusMachine, FadedSwitchWithoutAFadeServiceSwitchesAtOnce) {
    StartInHall();
    StartupHooks::CameraFadeInToOut = nullptr;
    ApplicationStatusManager::EnterStatus<RuinsStatus>();
    EXPECT_EQ(g_journal, (std::vector<std::string>{"input off", "input on", "Hall.Exit", "memory?", "free memory",
                                                   "Ruins.OnCreate", "Ruins.Enter", "changed Ruins"}));
}

// With no status to leave, a faded request goes straight in: there are no input lines, no exit and
// no memory check.
TEST_F(StatusMachine, FadedSwitchWithoutCurrentStatusEntersAtOnce) {
    ApplicationStatusManager::EnterStatus<HallStatus>(true);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"Hall.OnCreate", "Hall.Enter", "changed Hall"}));
    EXPECT_TRUE(m_fades.empty());
}

TEST_F(StatusMachine, SwitchWithoutFadeClosesWithAnimationAndTurnsInputBackOn) {
    HallStatus* hall = StartInHall();
    FakeWindow a{"A"}, b{"B"};
    std::vector<UIWindowBase*> next = {W(a), W(b)};
    // Hands out A and then B whatever name is asked for, so this test can open no more than two
    // windows.
    m_windows.OpenUIWindowFn = [&](const std::string&) {
        UIWindowBase* w = next.front();
        next.erase(next.begin());
        return w;
    };
    hall->OpenUI("A");
    hall->OpenUI("B");
    // The check is still made, but a false answer drops "free memory" from the expected list.
    m_needRelease = false;
    ApplicationStatusManager::EnterStatus<RuinsStatus>(false);
    // Windows close in the order they were opened. Input returns only after Ruins has been
    // entered, and the change callback comes last.
    const std::vector<std::string> expected = {"input off",      "close A anim", "close B anim", "Hall.Exit", "memory?",
                                               "Ruins.OnCreate", "Ruins.Enter",  "input on",     "changed Ruins"};
    EXPECT_EQ(g_journal, expected);
}

// The two paths guard the exit step differently. Without fade, a throwing exit also skips the
// memory check; with fade, the exit is caught by itself under its own label and the memory check
// still runs. On both paths Ruins is entered, announced and made current.
TEST_F(StatusMachine, HookExceptionsAreLoggedWithTheirStepAndTheSwitchCompletes) {
    struct Case {
        bool fade;
        bool failExit, failEnter, failCallback;
        // Expected lines in order, each made of the step, the status being entered and the
        // exception text. A failing exit of Hall is therefore logged with "RuinsStatus", the
        // target, and not with the status that threw.
        std::vector<std::string> errors;
        // For a faded case this starts at the afterIn call, since the "input off" and "fade" lines
        // are cleared before it.
        std::vector<std::string> journal;
    };
    const std::vector<Case> cases = {
        {false, true, false, false, {"EnterStatus Exception RuinsStatus exit broke"},
         {"input off", "Hall.Exit", "Ruins.Enter", "input on", "changed Ruins"}},  // memory check skipped
        {false, false, true, false, {"EnterStatus Exception RuinsStatus enter broke"},
         {"input off", "Hall.Exit", "memory?", "free memory", "Ruins.Enter", "input on", "changed Ruins"}},
        {true, true, false, false, {"OnExitStatus Exception RuinsStatus exit broke"},
         {"input on", "Hall.Exit", "memory?", "free memory", "Ruins.Enter", "changed Ruins"}},
        {true, false, true, true,
         {"EnterStatus Exception RuinsStatus enter broke", "EnterStatus Exception RuinsStatus callback broke"},
         {"input on", "Hall.Exit", "memory?", "free memory", "Ruins.Enter", "changed Ruins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fade " << c.fade << " exit " << c.failExit << " enter " << c.failEnter);
        // Each case starts from a reset manager, and SetUp then subscribes the journal callback
        // for it.
        ApplicationStatusManager::ResetForTests();
        SetUp();
        // Created ahead of the switch so that failEnter can be set on the object. This is why the
        // expected journals have no "Ruins.OnCreate".
        ApplicationStatusManager::CreateStatus<RuinsStatus>();
        HallStatus* hall = StartInHall();
        hall->failExit = c.failExit;
        ApplicationStatusManager::GetStatus<RuinsStatus>()->failEnter = c.failEnter;
        // Joins the journal callback, which still writes "changed Ruins". The throw is logged
        // under the same EnterStatus label as a failing enter hook.
        if (c.failCallback)
            ApplicationStatusManager::OnStatusChangeCallBack.Add(
                &c, [](IApplicationStatus*) { throw std::runtime_error("callback broke"); });
        testsupport::LogCapture log;
        ApplicationStatusManager::EnterStatus<RuinsStatus>(c.fade);
        if (c.fade) {
            ASSERT_EQ(m_fades.size(), 1u);
            g_journal.clear();
            m_fades[0].afterIn.Invoke();
        }
        EXPECT_EQ(g_journal, c.journal);
        EXPECT_EQ(log.Errors(), c.errors);
        EXPECT_EQ(ApplicationStatusManager::s_currentAppStatus, ApplicationStatusManager::GetStatus<RuinsStatus>());
    }
}

// The refusal covers the typed and the string form, with and without fade, and leaves no trace in
// the journal.
TEST_F(StatusMachine, EnteringTheCurrentStatusDoesNothingButForceEnterReentersIt) {
    StartInHall();
    ApplicationStatusManager::EnterStatus<HallStatus>(true);
    ApplicationStatusManager::EnterStatus("HallStatus", false);
    EXPECT_TRUE(g_journal.empty());
    EXPECT_TRUE(m_fades.empty());
    // Exits and enters the same object. There is no "Hall.OnCreate", because the status already
    // exists.
    ApplicationStatusManager::ForceEnterStatus<HallStatus>(false);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"input off", "Hall.Exit", "memory?", "free memory", "Hall.Enter",
                                                   "input on", "changed Hall"}));
}

TEST_F(StatusMachine, TestModeEntryRunsTestDataRecordsNoNameAndTouchesNothingElse) {
    StartInHall();
    ApplicationStatusManager::EnterTestModel<RuinsStatus>();
    // The lines of a normal switch for input, memory and the change callback are absent, and the
    // test data is filled in between creation and entry.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"Hall.Exit", "Ruins.OnCreate", "Ruins.TestData", "Ruins.Enter"}));
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HallStatus");

    // The recorded name is not Ruins, so entering it runs a full switch.
    g_journal.clear();
    ApplicationStatusManager::EnterStatus<RuinsStatus>(false);
    // Ruins exits before it enters, because it is already the current status and only its name was
    // not recorded.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"input off", "Ruins.Exit", "memory?", "free memory", "Ruins.Enter",
                                                   "input on", "changed Ruins"}));
}

TEST_F(StatusMachine, TestModeEntryInReleaseSkipsTheTestData) {
    engine::GameObject* go = engine::GameObject::Create("Application");
    go->SetActive(false);  // no start-up
    ApplicationManager* app = go->AddComponent<ApplicationManager>();
    // The test above sets up no application object and gets the "TestData" line; with one in
    // Release mode, only create and enter remain.
    app->m_AppMode = AppMode::Release;
    ApplicationManager::SetInstance(app);
    ApplicationStatusManager::EnterTestModel("HallStatus");
    EXPECT_EQ(g_journal, (std::vector<std::string>{"Hall.OnCreate", "Hall.Enter"}));
    // Test mode leaves the application object alone as well, unlike EnterStatus in the next test.
    EXPECT_TRUE(app->currentStatus.empty());
}

TEST_F(StatusMachine, SwitchRecordsTheNameOnTheApplicationObject) {
    engine::GameObject* go = engine::GameObject::Create("Application");
    go->SetActive(false);
    ApplicationManager* app = go->AddComponent<ApplicationManager>();
    ApplicationManager::SetInstance(app);
    ApplicationStatusManager::EnterStatus<HallStatus>(false);
    // The object receives the class name, not the journal label "Hall".
    EXPECT_EQ(app->currentStatus, "HallStatus");
}

TEST_F(StatusMachine, MissingStatusClassIsLoggedAndTheCurrentStatusStays) {
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // Four routes to the same refusal. ApplicationManager is a real class but not a status, so a
    // name that exists is not enough.
    const std::vector<Case> cases = {
        {"faded", [] { ApplicationStatusManager::EnterStatus("NoSuchStatus", true); }},
        {"unfaded", [] { ApplicationStatusManager::EnterStatus("NoSuchStatus", false); }},
        {"test mode", [] { ApplicationStatusManager::EnterTestModel("NoSuchStatus"); }},
        {"not a status", [] { ApplicationStatusManager::EnterStatus("ApplicationManager", false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the second case on, Hall is already current, so this only clears the journal and
        // returns the same object.
        HallStatus* hall = StartInHall();
        testsupport::LogCapture log;
        c.run();
        EXPECT_TRUE(g_journal.empty());  // no hook, no input change, no fade
        EXPECT_TRUE(m_fades.empty());
        EXPECT_EQ(ApplicationStatusManager::s_currentAppStatus, hall);
        EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HallStatus");
        // One failure gives one error line. ASSERT is needed here because the next line reads
        // element 0.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("no status class"), std::string::npos);
    }
}

// Unlike an unknown class, this failure comes after Hall has exited and memory was freed. Hall
// still stays the recorded current status, without being entered a second time.
TEST_F(StatusMachine, StatusWhoseCreationThrowsIsNotEnteredAndInputComesBackOn) {
    HallStatus* hall = StartInHall();
    testsupport::LogCapture log;
    ApplicationStatusManager::EnterStatus("BrokenCreateStatus", false);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"input off", "Hall.Exit", "memory?", "free memory", "input on"}));
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatus, hall);
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HallStatus");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"EnterStatus Exception BrokenCreateStatus create broke"});
}

TEST_F(StatusMachine, StatusesAreCreatedOnceAndKeepTheirFields) {
    HallStatus* hall = StartInHall();
    // A marker: a Hall created anew would start at 0 again.
    hall->updates = 7;
    ApplicationStatusManager::EnterStatus<RuinsStatus>(false);
    ApplicationStatusManager::EnterStatus<HallStatus>(false);
    EXPECT_EQ(ApplicationStatusManager::GetStatus("HallStatus"), hall);
    EXPECT_EQ(hall->updates, 7);
    // The journal was cleared after the first entry, so zero means that the return to Hall did not
    // create it again.
    EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "Hall.OnCreate"), 0);
}

TEST_F(StatusMachine, CurrentStatusReceivesFramesAndGuiPassesThroughTheApplication) {
    engine::GameObject::Create("Application")->AddComponent<ApplicationManager>();  // runs Init
    HallStatus* hall = StartInHall();
    // Two GUI passes in each of 3 frames give 6 OnGUI calls, while OnUpdate runs once a frame and
    // gives 3.
    engine::Engine::guiPassesPerFrame = 2;
    engine::Engine::RunFrames(3, 0.016f);
    EXPECT_EQ(hall->updates, 3);
    EXPECT_EQ(hall->guis, 6);
}

// ---- window list

class StatusWindows : public StatusMachine {
protected:
    // The base SetUp goes first, as it installs the close hook and clears the journal. Hall is
    // entered last, so a test begins with an empty journal and an empty window list.
    void SetUp() override {
        StatusMachine::SetUp();
        m_windows.WindowTypeFn = [](UIWindowBase* w) { return F(w)->type; };
        m_windows.WindowObjectFn = [](UIWindowBase* w) { return F(w)->go; };
        m_windows.WindowIsOpenFn = [](UIWindowBase* w) { return F(w)->open; };
        m_windows.WindowClassNameFn = [](UIWindowBase* w) { return F(w)->cls; };
        m_windows.WindowTextFn = [](UIWindowBase* w) { return F(w)->cls + " (window)"; };
        // Only windows built with Make can be opened, matched by class name; null plays a failed
        // open.
        m_windows.OpenUIWindowFn = [this](const std::string& name) -> UIWindowBase* {
            for (FakeWindow* w : windows)
                if (w->cls == name) return W(*w);
            return nullptr;
        };
        hall = StartInHall();
    }
    FakeWindow* Make(const std::string& cls, int type, engine::Transform* parent) {
        // Held by unique_ptr so that the window keeps its address while the vector grows; the
        // handles from W are that address.
        owned.push_back(std::make_unique<FakeWindow>());
        FakeWindow* w = owned.back().get();
        w->cls = cls;
        w->type = type;
        w->go = engine::GameObject::Create(cls);
        w->go->transform()->SetParent(parent);
        windows.push_back(w);
        return w;
    }
    std::vector<std::unique_ptr<FakeWindow>> owned;
    std::vector<FakeWindow*> windows;
    HallStatus* hall = nullptr;
};

// Empty types that lend the typed calls their class names. Pointers to them are only compared
// here, never dereferenced.
struct TipsWindow {};
struct ShopWindow {};

TEST_F(StatusWindows, SortedListOrdersByTypeThenSiblingPositionAndLeavesTheStatusListAlone) {
    engine::Transform* layer = engine::GameObject::Create("Layer")->transform();
    FakeWindow* top = Make("Top", 2, layer);
    FakeWindow* second = Make("Second", 1, layer);
    FakeWindow* first = Make("First", 1, layer);
    // The windows start at positions 0, 1 and 2 as Top, Second, First. Moving Second to 2 shifts
    // First down to 1.
    second->go->transform()->SetSiblingIndex(2);  // layer order: Top, First, Second
    // This opening order differs from both the layer order and the sorted order, so the checks
    // below can tell the three apart.
    for (const char* n : {"Top", "Second", "First"}) hall->OpenUI(n);

    const std::vector<UIWindowBase*> sorted = hall->GetUIList(true);
    // Type decides first, so both windows of type 1 precede Top with type 2, although Top is first
    // in the layer. Within type 1, First at position 1 precedes Second at position 2.
    EXPECT_EQ(sorted, (std::vector<UIWindowBase*>{W(*first), W(*second), W(*top)}));
    EXPECT_EQ(hall->m_uiList, (std::vector<UIWindowBase*>{W(*top), W(*second), W(*first)}));
    EXPECT_EQ(hall->GetUIList(), hall->m_uiList);
    // First was opened last and ends the status list; the sorted list would end with Top.
    EXPECT_EQ(hall->GetStatusTopUIWindow(), W(*first));
    EXPECT_EQ(hall->GetUI("Second"), W(*second));
    EXPECT_EQ(hall->GetUI("Missing"), nullptr);
}

TEST_F(StatusWindows, IsUIOpenAnswersOnlyForAnOpenWindowOfExactlyThatClass) {
    engine::Transform* layer = engine::GameObject::Create("Layer")->transform();
    FakeWindow* tips = Make("TipsWindow", 0, layer);
    // The window exists but Hall has not opened it, and existing is not enough.
    EXPECT_FALSE(hall->IsUIOpen<TipsWindow>());
    EXPECT_EQ(hall->OpenUI<TipsWindow>(), reinterpret_cast<TipsWindow*>(tips));
    EXPECT_TRUE(hall->IsUIOpen<TipsWindow>());
    EXPECT_FALSE(hall->IsUIOpen<ShopWindow>());
    tips->open = false;  // closing (CloseAnim) or hidden
    EXPECT_FALSE(hall->IsUIOpen<TipsWindow>());
    // GetUI goes by the list alone, so it still finds a window that IsUIOpen no longer counts.
    EXPECT_EQ(hall->GetUI<TipsWindow>(), reinterpret_cast<TipsWindow*>(tips));
}

TEST_F(StatusWindows, ClosingAWindowThisStatusDidNotOpenLogsAndClosesNothing) {
    engine::Transform* layer = engine::GameObject::Create("Layer")->transform();
    FakeWindow* shop = Make("ShopWindow", 0, layer);
    FakeWindow stranger{"Stranger"};
    testsupport::LogCapture log;
    hall->CloseUI(W(stranger));
    hall->CloseUI(nullptr);
    // The typed close looks the window up by class name first, and null plays a lookup that finds
    // nothing.
    m_windows.GetUIFn = [](const std::string&) -> UIWindowBase* { return nullptr; };
    hall->CloseUI<ShopWindow>();
    EXPECT_TRUE(g_journal.empty());
    // The last two lines both come from the typed close: one names the class, and the other is the
    // same line that closing a null window gives.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"UI window no open from status :Stranger (window)",
                                                      "UI window no open from status :",
                                                      "UI window no open from status :ShopWindow",
                                                      "UI window no open from status :"}));

    hall->OpenUI<ShopWindow>();
    // Now the window is both listed by Hall and found by the lookup, so the typed close goes
    // through. The false argument arrives as "now" in the journal.
    m_windows.GetUIFn = [&](const std::string& name) { return name == "ShopWindow" ? W(*shop) : nullptr; };
    hall->CloseUI<ShopWindow>(false);
    EXPECT_EQ(g_journal, std::vector<std::string>{"close ShopWindow now"});
    EXPECT_EQ(hall->GetUIListCount(), 0);
}

TEST_F(StatusWindows, OpenUIAsyncListsTheWindowWhenItOpensAndAFailedOpenListsNothing) {
    engine::Transform* layer = engine::GameObject::Create("Layer")->transform();
    FakeWindow* shop = Make("ShopWindow", 0, layer);
    // Keeps the callback so that the test decides when the window finishes opening.
    std::function<void(UIWindowBase*)> opened;
    m_windows.OpenUIAsyncFn = [&](const std::string& name, const std::function<void(UIWindowBase*)>& cb) {
        EXPECT_EQ(name, "ShopWindow");
        opened = cb;
    };
    hall->OpenUIAsync<ShopWindow>();
    EXPECT_EQ(hall->GetUIListCount(), 0);
    opened(W(*shop));
    EXPECT_EQ(hall->m_uiList, std::vector<UIWindowBase*>{W(*shop)});
    EXPECT_EQ(hall->OpenUI("NoSuchWindow"), nullptr);
    // The null of the failed open is not listed, so the count stays at the one shop window.
    EXPECT_EQ(hall->GetUIListCount(), 1);
}

TEST(IApplicationStatus, DefaultSceneChangeRoutineInvokesTheHandleAndLogsItsException) {
    struct Plain : IApplicationStatus {};
    engine::Behaviour* host = engine::GameObject::Create("Host")->AddComponent<engine::Behaviour>();
    Plain status;
    int calls = 0;
    // The default routine calls the handle without waiting for a frame, so the routine is already
    // done when StartCoroutine returns.
    engine::Coroutine c = host->StartCoroutine(status.InChangeScene(CallBack<>::Bind(&calls, [&] { ++calls; })));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(c.IsDone());

    testsupport::LogCapture log;
    host->StartCoroutine(status.InChangeScene(CallBack<>::Bind(&calls, [] { throw std::runtime_error("scene broke"); })));
    host->StartCoroutine(status.InChangeScene(CallBack<>()));
    // One line for two routines: the exception is logged by its text alone, and an empty callback
    // passes without an error.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"scene broke"});
}

}  // namespace
