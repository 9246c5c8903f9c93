/*
 * Checks how ApplicationManager starts the program and how it passes engine notifications on to
 * subscribers. The start-up tests replace the StartupHooks with recorders, create the manager from
 * a JSON description and compare the shared journal with an exact expected order; creation runs
 * the whole start-up, so the journal is complete when Create returns. The fan-out tests subscribe
 * to the static callbacks, drive the engine by a frame or a single notification, and look at who
 * was called and what was logged. Both fixtures build on AppFixture, which resets the static state
 * around a test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/ApplicationManager.h"
#include "app/ApplicationStatusManager.h"
#include "app/GlobalLogicManager.h"
#include "app/IApplicationGlobalLogic.h"
#include "app/IApplicationStatus.h"
#include "app/StartupHooks.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

namespace {

// Kept at namespace scope because the status and logic classes below are created from their names
// and have no reference to the fixture. SetUp empties it; tests that check a second phase clear it
// again themselves.
std::vector<std::string> g_journal;

// Records its lifecycle calls so that the journal shows which way the status was entered: a normal
// entry gives OnCreate then OnEnterStatus, a test-mode entry puts EnterStatusTestData between the
// two.
class StartupFirstStatus : public IApplicationStatus {
public:
    void OnCreate() override { g_journal.push_back("Status.OnCreate"); }
    void EnterStatusTestData() override { g_journal.push_back("Status.EnterStatusTestData"); }
    void OnEnterStatus() override { g_journal.push_back("Status.OnEnterStatus"); }
};
// Registration is what lets the text "StartupFirstStatus" in m_Status lead to this class; an
// unregistered name is the case tested by MissingFirstStatusClassIsLoggedAndStartUpCarriesOn.
MUSEUM_REGISTER_TYPE(StartupFirstStatus, IApplicationStatus);

class StartupLogic : public IApplicationGlobalLogic {
public:
    void Init() override { g_journal.push_back("Logic.Init"); }
};
MUSEUM_REGISTER_TYPE(StartupLogic, IApplicationGlobalLogic);

std::string b(bool v) { return v ? "true" : "false"; }

// Installs a recorder for the start-up hooks and samples the subscriber counts at two points, so a
// test can check both the order of the steps and what was subscribed between them.
class ApplicationStartup : public AppFixture {
protected:
    void SetUp() override {
        // The base must run first: it clears StartupHooks and the manager's statics, and would
        // wipe the recorders if they were installed before it.
        AppFixture::SetUp();
        g_journal.clear();
        using H = StartupHooks;
        // The inner lambda holds its own copy of the text, because the hooks are called long after
        // SetUp has returned.
        auto rec = [](std::string s) { return [s] { g_journal.push_back(s); }; };
        H::HotUpdateCheckLocalVersion = rec("HotUpdateCheckLocalVersion");
        H::ResourceManagerInitialize = [](bool bundle, bool cache) {
            g_journal.push_back("ResourceManagerInitialize(" + b(bundle) + "," + b(cache) + ")");
        };
        H::AudioPlayManagerInit = rec("AudioPlayManagerInit");
        H::MemoryManagerInit = rec("MemoryManagerInit");
        H::InputManagerInit = rec("InputManagerInit");
        // The status machine and global logic subscribe between the UI and the
        // mode step; the counts show it.
        H::UIManagerInit = [this] {
            g_journal.push_back("UIManagerInit");
            m_updatesAtUI = ApplicationManager::s_OnApplicationUpdate.Count();
            m_guisAtUI = ApplicationManager::s_OnApplicationOnGUI.Count();
        };
        // LogInit is the mode step in Release and GUIConsoleInit the one in Developing and QA, so
        // both take the second sample and whichever runs fills it.
        H::LogInit = [this](bool on) {
            g_journal.push_back("LogInit(" + b(on) + ")");
            markModeStep();
        };
        H::SDKManagerInit = rec("SDKManagerInit");
        H::GUIConsoleInit = [this] {
            g_journal.push_back("GUIConsoleInit");
            markModeStep();
        };
        // The launch step is stored, not run. It goes off later, either from the DevelopReplayInit
        // hook or when a test invokes m_launch.
        H::DevelopReplayAddLaunchStep = [this](const CallBack<>& step) {
            g_journal.push_back("DevelopReplayAddLaunchStep");
            m_launch.Add(step);
        };
        // Writes its own journal line before invoking the step, so with quick launch the entries
        // of the launch (SDK, logic, status) follow "DevelopReplayInit(true)" and precede
        // LanguageManagerInit.
        H::DevelopReplayInit = [this](bool quick) {
            g_journal.push_back("DevelopReplayInit(" + b(quick) + ")");
            if (quick && m_storedQuickLaunch) m_launch.Invoke();
        };
        H::LanguageManagerInit = rec("LanguageManagerInit");
        ApplicationManager::s_OnApplicationModuleInitEnd.Add(
            this, [] { g_journal.push_back("ModuleInitEnd"); });
    }

    void markModeStep() {
        m_updatesAtMode = ApplicationManager::s_OnApplicationUpdate.Count();
        m_guisAtMode = ApplicationManager::s_OnApplicationOnGUI.Count();
    }

    // Builds a one-component object from a description and returns its manager. The values go in
    // as the editor would store them; Create({}) passes a JSON null, which is turned into an empty
    // object so that the fields keep their defaults.
    ApplicationManager* Create(nlohmann::json values) {
        if (values.is_null()) values = nlohmann::json::object();
        nlohmann::json d = {{"name", "Application"},
                            {"components", {{{"type", "ApplicationManager"}, {"values", std::move(values)}}}}};
        return engine::GameObject::CreateFromDescription(d)->GetComponent<ApplicationManager>();
    }

    CallBack<> m_launch;
    bool m_storedQuickLaunch = true;
    size_t m_updatesAtUI = 0, m_guisAtUI = 0, m_updatesAtMode = 0, m_guisAtMode = 0;
};

// In Release the first status is entered in the normal way and its name is recorded. The cache
// flag is not given here, so the second "true" passed to ResourceManagerInitialize is the field's
// default.
TEST_F(ApplicationStartup, ReleaseStartsEverythingInOrderAndEntersTheFirstStatusBeforeLocalisation) {
    ApplicationManager* app = Create({{"m_AppMode", "Release"},
                                      {"m_useAssetsBundle", true},
                                      {"m_Status", "StartupFirstStatus"},
                                      {"m_globalLogic", {"StartupLogic"}}});
    const std::vector<std::string> expected = {
        "HotUpdateCheckLocalVersion", "ResourceManagerInitialize(true,true)",
        "AudioPlayManagerInit",       "MemoryManagerInit",
        "InputManagerInit",           "UIManagerInit",
        "LogInit(false)",             "SDKManagerInit",
        "Logic.Init",                 "Status.OnCreate",
        "Status.OnEnterStatus",       "LanguageManagerInit",
        "ModuleInitEnd"};
    EXPECT_EQ(g_journal, expected);
    // The samples show one OnGUI subscriber and two update subscribers arriving between the UI and
    // mode steps. Updates are compared as a difference, so subscribers present before the UI step
    // do not matter.
    EXPECT_EQ(m_guisAtUI, 0u);
    EXPECT_EQ(m_guisAtMode, 1u);
    EXPECT_EQ(m_updatesAtMode - m_updatesAtUI, 2u);  // status update, global logic

    // Stops the test here on null, since the checks below dereference the pointer.
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(ApplicationManager::Instance(), app);
    EXPECT_EQ(ApplicationManager::GetAppMode(), AppMode::Release);
    EXPECT_TRUE(app->gameObject()->keptAcrossLoads());
    EXPECT_TRUE(engine::Application::runInBackground);
    EXPECT_EQ(engine::Screen::sleepTimeout, engine::Screen::NeverSleep);
    EXPECT_EQ(app->currentStatus, "StartupFirstStatus");
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "StartupFirstStatus");
}

// The stored launch step runs synchronously inside DevelopReplayInit, so the status is already
// entered when the language manager starts. Unlike the Release list, this one has no
// HotUpdateCheckLocalVersion and no LogInit.
TEST_F(ApplicationStartup, DevelopingWithQuickLaunchEntersTheFirstStatusInTestModeInsideTheDeveloperInit) {
    Create({{"m_AppMode", "Developing"},
            {"useCacheWhenLoadResource", false},
            {"m_Status", "StartupFirstStatus"},
            {"m_globalLogic", {"StartupLogic"}}});
    const std::vector<std::string> expected = {
        "ResourceManagerInitialize(false,false)",
        "AudioPlayManagerInit",
        "MemoryManagerInit",
        "InputManagerInit",
        "UIManagerInit",
        "GUIConsoleInit",
        "DevelopReplayAddLaunchStep",
        "DevelopReplayInit(true)",
        "SDKManagerInit",
        "Logic.Init",
        "Status.OnCreate",
        "Status.EnterStatusTestData",
        "Status.OnEnterStatus",
        "LanguageManagerInit",
        "ModuleInitEnd"};
    EXPECT_EQ(g_journal, expected);
    EXPECT_EQ(m_guisAtMode, 1u);
    EXPECT_EQ(m_updatesAtMode - m_updatesAtUI, 2u);
    // The test-mode entry records no name.
    EXPECT_FALSE(ApplicationStatusManager::s_currentAppStatusName.has_value());
    // An entered status is present even though its name is not, so code that tests the name alone
    // would take this state for "no status".
    EXPECT_NE(ApplicationStatusManager::s_currentAppStatus, nullptr);
}

// With m_quickLunch off the hook receives false and leaves the launch step waiting. The language
// manager and the end notification still run, so start-up finishes without SDK, global logic or
// status.
TEST_F(ApplicationStartup, QaWithoutQuickLaunchEntersNoStatusUntilTheDeveloperLaunches) {
    Create({{"m_AppMode", "QA"},
            {"m_quickLunch", false},
            {"m_Status", "StartupFirstStatus"},
            {"m_globalLogic", {"StartupLogic"}}});
    const std::vector<std::string> expected = {
        "ResourceManagerInitialize(false,true)",
        "AudioPlayManagerInit",
        "MemoryManagerInit",
        "InputManagerInit",
        "UIManagerInit",
        "GUIConsoleInit",
        "DevelopReplayAddLaunchStep",
        "DevelopReplayInit(false)",
        "LanguageManagerInit",
        "ModuleInitEnd"};
    EXPECT_EQ(g_journal, expected);
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatus, nullptr);

    // Cleared so that the second list holds just what the launch adds; it also proves that the
    // language manager and end notification are not repeated.
    g_journal.clear();
    m_launch.Invoke();  // the developer picks record or replay
    const std::vector<std::string> launched = {"SDKManagerInit", "Logic.Init", "Status.OnCreate",
                                               "Status.EnterStatusTestData", "Status.OnEnterStatus"};
    EXPECT_EQ(g_journal, launched);
}

// Naming the same logic class twice is an error that ends start-up, unlike a missing status class,
// which is logged and passed over. The first instance has already been initialised by then and
// stays so.
TEST_F(ApplicationStartup, DuplicateGlobalLogicStopsStartUpAtTheDuplicate) {
    // The capture has to exist before Create, because the message is logged while the object is
    // being created.
    testsupport::LogCapture log;
    Create({{"m_AppMode", "Release"},
            {"m_Status", "StartupFirstStatus"},
            {"m_globalLogic", {"StartupLogic", "StartupLogic"}}});
    // The first was created and initialised; nothing after InitGlobalLogic ran.
    ASSERT_GE(g_journal.size(), 2u);
    // Guarded by the size assertion above, as size() - 2 would wrap round on a shorter journal.
    // "Logic.Init" in last place shows that neither the status nor the language step followed.
    EXPECT_EQ(g_journal[g_journal.size() - 2], "SDKManagerInit");
    EXPECT_EQ(g_journal.back(), "Logic.Init");
    EXPECT_TRUE(log.Contains("StartupLogic is Inited!"));
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatus, nullptr);
}

// The unknown class costs one error that names it, and start-up still reaches its end notification
// with no current status.
TEST_F(ApplicationStartup, MissingFirstStatusClassIsLoggedAndStartUpCarriesOn) {
    testsupport::LogCapture log;
    Create({{"m_AppMode", "Release"}, {"m_Status", "NoSuchStartupStatus"}});
    EXPECT_EQ(g_journal.back(), "ModuleInitEnd");
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatus, nullptr);
    // An assertion, not an expectation, so that the next line does not index an empty list.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("NoSuchStartupStatus"), std::string::npos);
}

// ---- mode from preferences

struct PrefCase {
    const char* stored;  // null: no preference
    engine::RuntimePlatform platform;
    AppMode expected;
    bool error;
};

class ApplicationModeFromPreferences : public ApplicationStartup,
                                       public ::testing::WithParamInterface<PrefCase> {
protected:
    void SetUp() override { ApplicationStartup::SetUp(); }
    void TearDown() override { ApplicationStartup::TearDown(); }
};

// The scene value is QA in all rows, so a result of Release or Developing can only have come from
// the preference, and QA means that the preference was absent, refused or ignored.
TEST_P(ApplicationModeFromPreferences, DeviceReadsAppModeEditorKeepsTheSceneValue) {
    const PrefCase c = GetParam();
    // Platform and preference are set before Create because the mode is settled during start-up.
    // AppFixture puts the platform back afterwards.
    engine::Application::platform = c.platform;
    if (c.stored) engine::PlayerPrefs::SetString("AppMode", c.stored);
    testsupport::LogCapture log;
    ApplicationManager* app = Create({{"m_AppMode", "QA"}, {"m_Status", "StartupFirstStatus"}});
    EXPECT_EQ(app->m_AppMode, c.expected);
    EXPECT_EQ(log.Errors().size(), c.error ? 1u : 0u);
    if (c.error) {
        EXPECT_NE(log.Errors()[0].find(c.stored), std::string::npos);
    }
}

// Names must match exactly: "release" and the number text "7" are refused, logged once and leave
// QA in place. The last row holds a valid "Release" but runs in the editor, so it is ignored
// without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationModeFromPreferences,
    ::testing::Values(PrefCase{nullptr, engine::RuntimePlatform::Android, AppMode::QA, false},
                      PrefCase{"Release", engine::RuntimePlatform::Android, AppMode::Release, false},
                      PrefCase{"Developing", engine::RuntimePlatform::Android, AppMode::Developing, false},
                      PrefCase{"release", engine::RuntimePlatform::Android, AppMode::QA, true},
                      PrefCase{"Bogus", engine::RuntimePlatform::Android, AppMode::QA, true},
                      PrefCase{"7", engine::RuntimePlatform::Android, AppMode::QA, true},
                      PrefCase{"Release", engine::RuntimePlatform::LinuxEditor, AppMode::QA, false}));

// ---- editor values

TEST_F(ApplicationStartup, EditorValuesOfTheWrongKindAreRejectedNamingTheKey) {
    // Most rows give a value of the wrong JSON type, such as 0 for a flag. "Nope" has the right
    // type but names no mode, and the second m_globalLogic row is a proper array with one element
    // that is not a string.
    const std::vector<std::pair<std::string, nlohmann::json>> cases = {
        {"m_AppMode", 2},
        {"m_AppMode", "Nope"},
        {"m_useAssetsBundle", "yes"},
        {"m_recordInput", 1},
        {"m_quickLunch", nullptr},
        {"m_Status", 5},
        {"m_globalLogic", "StartupLogic"},
        {"m_globalLogic", nlohmann::json::array({"StartupLogic", 3})},
        {"showLanguageValue", "true"},
        {"useCacheWhenLoadResource", 0},
    };
    // The journal is cleared for each pair so that the final check speaks for that pair alone, and
    // the trace names the pair in a failure message.
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key + " = " + value.dump());
        g_journal.clear();
        try {
            Create({{key, value}});
            // Reached only if Create returned, meaning that the bad value was taken. An exception
            // of another type is not caught below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
        // Values are read before the first hook is called, so a rejected description leaves
        // nothing half started.
        EXPECT_TRUE(g_journal.empty());  // nothing started
    }
}

// QA without quick launch is chosen so that the launch step stays waiting: "X", "A" and "B" are
// not registered here, and with a launch they would be looked up.
TEST_F(ApplicationStartup, EditorValuesFillTheFields) {
    ApplicationManager* app = Create({{"m_AppMode", "QA"},
                                      {"m_useAssetsBundle", true},
                                      {"m_recordInput", false},
                                      {"m_quickLunch", false},
                                      {"m_Status", "X"},
                                      {"m_globalLogic", {"A", "B"}},
                                      {"showLanguageValue", true},
                                      {"useCacheWhenLoadResource", false}});
    EXPECT_EQ(app->m_AppMode, AppMode::QA);
    EXPECT_TRUE(app->UseAssetsBundle());
    EXPECT_FALSE(app->m_recordInput);
    EXPECT_FALSE(app->m_quickLunch);
    EXPECT_EQ(app->m_Status, "X");
    EXPECT_EQ(app->m_globalLogic, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(app->showLanguageValue);
    EXPECT_FALSE(app->useCacheWhenLoadResource);
}

TEST_F(ApplicationStartup, VersionJoinsApplicationAndHotUpdateVersions) {
    engine::Application::version = "2.3.1";
    StartupHooks::HotUpdateVersion = [] { return std::string("17"); };
    EXPECT_EQ(ApplicationManager::Version(), "2.3.1.17");
    engine::Application::version = "1.0.0";
}

TEST_F(ApplicationStartup, InstanceFindsTheManagerInTheSceneWhenNoneIsRecorded) {
    ApplicationManager* app = Create({});
    // Forgetting the recorded instance forces the lookup through the scene, which must find the
    // same object.
    ApplicationManager::SetInstance(nullptr);
    EXPECT_EQ(ApplicationManager::Instance(), app);
    // The object has to be gone before the next line looks for it. With no manager to ask,
    // GetAppMode falls back to Developing, not to the mode last used.
    engine::GameObject::DestroyImmediate(app->gameObject());
    EXPECT_EQ(ApplicationManager::Instance(), nullptr);
    EXPECT_EQ(ApplicationManager::GetAppMode(), AppMode::Developing);
}

// ---- fan-out

class ApplicationFanOut : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The component is added directly, without a description or recording hooks, since these
        // tests look only at the callbacks.
        engine::GameObject::Create("Application")->AddComponent<ApplicationManager>();
    }
    // Collects the calls in order. Its address also serves as the owner passed to Add, so it must
    // outlive the subscriptions; AppFixture resets them in TearDown.
    std::vector<std::string> calls;
};

TEST_F(ApplicationFanOut, EachEngineNotificationReachesItsCallbackInSubscriptionOrder) {
    struct Case {
        ApplicationVoidCallback* callback;
        const char* name;
    };
    // Two subscribers per callback, told apart by the suffix, show the order within a callback as
    // well as the order of the phases: fixed, update, late, GUI.
    const std::vector<Case> cases = {{&ApplicationManager::s_OnApplicationUpdate, "update"},
                                     {&ApplicationManager::s_OnApplicationLateUpdate, "late"},
                                     {&ApplicationManager::s_OnApplicationFixedUpdate, "fixed"},
                                     {&ApplicationManager::s_OnApplicationOnGUI, "gui"}};
    for (const Case& c : cases) {
        std::string n = c.name;
        c.callback->Add(&calls, [this, n] { calls.push_back(n + "1"); }, 1);
        c.callback->Add(&calls, [this, n] { calls.push_back(n + "2"); }, 2);
    }
    engine::Engine::RunFrame(0.02f);  // exactly one fixed step
    const std::vector<std::string> expected = {"fixed1", "fixed2", "update1", "update2",
                                               "late1",  "late2",  "gui1",    "gui2"};
    EXPECT_EQ(calls, expected);

    calls.clear();
    ApplicationManager::s_OnApplicationOnDrawGizmos.Add(&calls, [this] { calls.push_back("gizmo"); });
    // Called on the manager directly, not through RunFrame, because gizmo drawing is not part of
    // the frame checked above.
    ApplicationManager::Instance()->OnDrawGizmos();
    EXPECT_EQ(calls, std::vector<std::string>{"gizmo"});
}

TEST_F(ApplicationFanOut, SubscriberAddedDuringUpdateIsFirstCalledNextFrame) {
    // Subscribes a second callback from inside the first, on the first call alone: calls has size
    // 1 then and size 2 on the next frame. The newcomer must not run in the frame that added it.
    ApplicationManager::s_OnApplicationUpdate.Add(&calls, [this] {
        calls.push_back("first");
        if (calls.size() == 1)
            ApplicationManager::s_OnApplicationUpdate.Add(&calls, [this] { calls.push_back("added"); }, 1);
    });
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "added"}));
}

// The exception leaves the callback loop, so "b" is missed in the first frame. The subscription
// survives it: the second frame adds "a" and "b", giving a, a, b.
TEST_F(ApplicationFanOut, ThrowingUpdateSubscriberSkipsTheRestOfThatFrameOnly) {
    bool fail = true;
    // Captures by reference, so setting fail to false below changes what the subscriber does in
    // the next frame.
    ApplicationManager::s_OnApplicationUpdate.Add(&calls, [&] {
        calls.push_back("a");
        if (fail) throw std::runtime_error("update broke");
    });
    ApplicationManager::s_OnApplicationUpdate.Add(&calls, [this] { calls.push_back("b"); }, 1);
    testsupport::LogCapture log;
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    EXPECT_EQ(log.Of(engine::LogType::Exception), std::vector<std::string>{"update broke"});  // the engine reports it
    fail = false;
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));
}

// Quit, pause and focus differ from update: the manager catches the exception itself and logs its
// text as an error. The throw still ends the loop, so "quit2" and "pause2" do not appear.
TEST_F(ApplicationFanOut, QuitPauseAndFocusExceptionsAreLoggedAsErrorsAndSkipLaterSubscribers) {
    // Makes a subscriber that accepts whatever arguments the callback passes and throws the given
    // text.
    auto thrower = [](const char* text) { return [text](auto&&...) { throw std::runtime_error(text); }; };
    ApplicationManager::s_OnApplicationQuit.Add(&calls, thrower("quit broke"));
    ApplicationManager::s_OnApplicationQuit.Add(&calls, [this] { calls.push_back("quit2"); }, 1);
    ApplicationManager::s_OnApplicationPause.Add(&calls, [this](bool p) {
        calls.push_back(p ? "paused" : "resumed");
        throw std::runtime_error("pause broke");
    });
    ApplicationManager::s_OnApplicationPause.Add(&calls, [this](bool) { calls.push_back("pause2"); }, 1);
    ApplicationManager::s_OnApplicationFocus.Add(&calls, [this](bool f) {
        calls.push_back(f ? "focus" : "blur");
        throw std::runtime_error(std::string("focus broke"));
    });
    testsupport::LogCapture log;
    engine::Engine::SendQuit();
    engine::Engine::SendPause(true);
    engine::Engine::SendFocus(false);
    // The quit subscriber throws without recording anything, so the list begins with the pause.
    // True arrives as "paused" and false as "blur", which shows that the flags are passed through.
    EXPECT_EQ(calls, (std::vector<std::string>{"paused", "blur"}));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"quit broke", "pause broke", "focus broke"}));
    EXPECT_TRUE(log.Of(engine::LogType::Exception).empty());  // caught here, not by the engine
}

TEST_F(ApplicationFanOut, PauseAndFocusWithoutSubscribersDoNothing) {
    // Starts after SetUp, so lines logged while the manager was created do not count. The check
    // covers log lines of all types, not just errors.
    testsupport::LogCapture log;
    engine::Engine::SendPause(true);
    engine::Engine::SendFocus(true);
    engine::Engine::SendQuit();
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
