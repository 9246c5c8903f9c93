/*
 * Tests how global logic objects are created by class name, updated in creation order and kept
 * after a failure, and when AppModuleBase runs its hooks. Two small logic classes are registered
 * with the type registry; they write to g_calls, and two flags make Alpha's Init or Update throw.
 * Updates arrive either through the ApplicationManager update event or by a direct call of
 * GlobalLogicManager::OnUpdate. The AppModuleBase tests need no application fixture and work on a
 * local module.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/AppModuleBase.h"
#include "app/ApplicationManager.h"
#include "app/GlobalLogicManager.h"
#include "app/IApplicationGlobalLogic.h"
#include "engine/TypeRegistry.h"
#include "support/LogCapture.h"

namespace {

// Global because the manager creates the logic objects from their names, which leaves the test no
// way to hand them a list. One shared list also shows the order across objects.
std::vector<std::string> g_calls;
// Read while Init runs, so a test has to set it before it calls InitLogic.
bool g_failInit = false;
bool g_failUpdate = false;

class LogicAlpha : public IApplicationGlobalLogic {
public:
    void Init() override {
        g_calls.push_back("Alpha.Init");
        // Thrown after the call is recorded, so a failed Init can be told from one that was not
        // called.
        if (g_failInit) throw std::runtime_error("alpha init broke");
    }
    void Update() override {
        g_calls.push_back("Alpha.Update");
        if (g_failUpdate) throw std::runtime_error("alpha update broke");
    }
};
MUSEUM_REGISTER_TYPE(LogicAlpha, IApplicationGlobalLogic);

// Does not override Init, so creating it leaves no entry in g_calls.
class LogicBeta : public IApplicationGlobalLogic {
public:
    void Update() override { g_calls.push_back("Beta.Update"); }
};
MUSEUM_REGISTER_TYPE(LogicBeta, IApplicationGlobalLogic);

class NotALogic {};
// Known to the registry but with void as its base, which tests a wrong class apart from an unknown
// name.
MUSEUM_REGISTER_TYPE(NotALogic, void);

class GlobalLogic : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Cleared after the base SetUp, so that calls made during it do not count.
        g_calls.clear();
        g_failInit = g_failUpdate = false;
    }
};

TEST_F(GlobalLogic, InitLogicCreatesInitialisesAndUpdatesInCreationOrder) {
    // Comes before the update event is raised; the next test calls OnUpdate directly and does
    // without it.
    GlobalLogicManager::Init();
    GlobalLogicManager::InitLogic("LogicBeta");
    GlobalLogicManager::InitLogic("LogicAlpha");
    ApplicationManager::s_OnApplicationUpdate.Invoke();
    // Beta was created first and so is updated first, although only Alpha's Init leaves an entry.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Alpha.Init", "Beta.Update", "Alpha.Update"}));
    EXPECT_NE(GlobalLogicManager::GetLogic<LogicAlpha>(), nullptr);
    EXPECT_EQ(GlobalLogicManager::s_GlobalStatus.size(), 2u);
}

TEST_F(GlobalLogic, ThrowingInitAndUpdateAreLoggedAndTheObjectStays) {
    g_failInit = g_failUpdate = true;
    testsupport::LogCapture log;
    GlobalLogicManager::InitLogic("LogicAlpha");
    GlobalLogicManager::InitLogic("LogicBeta");
    GlobalLogicManager::OnUpdate();
    // Alpha's failed Init does not cost it its Update, and its failed Update does not keep Beta
    // from its turn.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Alpha.Init", "Alpha.Update", "Beta.Update"}));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"alpha init broke", "alpha update broke"}));
    EXPECT_NE(GlobalLogicManager::GetLogic<LogicAlpha>(), nullptr);
}

TEST_F(GlobalLogic, DuplicateNameRaisesIsInited) {
    GlobalLogicManager::InitLogic("LogicAlpha");
    try {
        GlobalLogicManager::InitLogic("LogicAlpha");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "LogicAlpha is Inited!");
    }
    // A single Init and a single list entry show that the refused call neither initialised nor
    // stored a second object.
    EXPECT_EQ(g_calls, std::vector<std::string>{"Alpha.Init"});
    EXPECT_EQ(GlobalLogicManager::s_logicList.size(), 1u);
}

TEST_F(GlobalLogic, GetLogicOfAClassNotCreatedThrowsNotFind) {
    try {
        GlobalLogicManager::GetLogic<LogicBeta>();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "not find LogicBeta");
    }
}

TEST_F(GlobalLogic, NamesThatAreNoGlobalLogicClassAreLoggedAndSkipped) {
    // Three kinds of wrong name: one that is not registered here, a registered class with another
    // base, and the interface itself.
    for (const char* name : {"NoSuchLogic", "NotALogic", "IApplicationGlobalLogic"}) {
        SCOPED_TRACE(name);
        testsupport::LogCapture log;
        GlobalLogicManager::InitLogic(name);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(name), std::string::npos);
    }
    EXPECT_TRUE(GlobalLogicManager::s_GlobalStatus.empty());
    EXPECT_TRUE(GlobalLogicManager::s_logicList.empty());
}

// ---- AppModuleBase

class ProbeModule : public AppModuleBase {
public:
    std::vector<std::string> hooks;
    void OnEnable() override { hooks.push_back("OnEnable"); }
    void OnDisable() override { hooks.push_back("OnDisable"); }
};

TEST(AppModuleBase, EnableRunsTheHookOnlyOnAChange) {
    struct Step {
        bool value;
        const char* hook;  // null: none
    };
    // The module starts enabled, so the first step changes nothing. Next comes a change, a repeat
    // of the same value, and the change back.
    const std::vector<Step> steps = {{true, nullptr}, {false, "OnDisable"}, {false, nullptr}, {true, "OnEnable"}};
    ProbeModule m;
    EXPECT_TRUE(m.Enable());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        m.hooks.clear();
        testsupport::LogCapture log;
        m.SetEnable(s.value);
        EXPECT_EQ(m.Enable(), s.value);
        if (s.hook) {
            EXPECT_EQ(m.hooks, std::vector<std::string>{s.hook});
            EXPECT_EQ(log.Of(engine::LogType::Log), std::vector<std::string>{std::string("ProbeModule Run ") + s.hook});
        } else {
            EXPECT_TRUE(m.hooks.empty());
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST(AppModuleBase, DefaultsNameTheClassAndGiveAnEmptyVersion) {
    ProbeModule m;
    // ProbeModule overrides neither getter, so both answers come from the base class.
    EXPECT_EQ(m.GetModuleName(), "ProbeModule");
    EXPECT_EQ(m.GetModuleVersion(), "");
}

}  // namespace
