/*
 * Feeds the memory monitor with written memory files and checks when it samples, when it decides
 * to release and in which order the release runs. MemoryInfo parses the file into byte figures,
 * and MemoryManager turns them into MiB and compares the used part with a limit that depends on
 * platform and total. The fixture plants a witness for the release steps: an event listener, a
 * window hook, a pooled probe and a language entry, which together fill the steps list. The last
 * test checks the call into the Java runtime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetsFixture.h"
#include "app/ApplicationManager.h"
#include "app/GlobalEvent.h"
#include "app/IMemoryMonitor.h"
#include "app/LanguageManager.h"
#include "app/PoolObject.h"
#include "app/SceneObjectManager.h"
#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "assets/AssetsSetup.h"
#include "app/MemoryEvent.h"
#include "assets/AssetsUnloadHandler.h"
#include "assets/MemoryInfo.h"
#include "assets/MemoryManager.h"
#include "assets/MemoryReleaseHooks.h"
#include "engine/NativeRuntime.h"
#include "engine/SystemMemory.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;
constexpr int64_t kMiB = 1024 * 1024;

// A parked object that writes "pool" when the pool's clean-up destroys it
// ("pool after language" once the language data is gone), or throws.
class PoolProbe : public PoolObject {
public:
    std::vector<std::string>* steps = nullptr;
    bool fail = false;
    // Runs in the middle of a release, so the state of the language data at this moment tells
    // which of the two was cleared first.
    void OnObjectDestroy() override {
        if (fail) throw std::runtime_error("pool broke");
        steps->push_back(LanguageManager::s_languageDataDict.empty() ? "pool after language" : "pool");
    }
};

class Memory : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        MemoryManager::ResetForTests();
        MemoryInfo::minf = {};
        // Points to a file that does not exist until Figures writes it, so a test that skips
        // Figures sees a failed read.
        MemoryInfo::s_path = engine::Application::root() + "/meminfo";
        GlobalEvent::ResetForTests();
        MemoryReleaseHooks::Clear();
        SceneObjectManager::ResetForTests();
        LanguageManager::ResetForTests();
        GlobalEvent::AddEvent(MemoryEvent::FreeMemory, EventHandle::Bind(this, [this](const ObjectArray&) {
            // The listener looks at the record cache while the event is raised. SetUp fills that
            // cache below; if it were empty from the start, this could not tell the order.
            steps.push_back(RecordManager::s_RecordCache.empty() ? "event after caches" : "event");
        }));
        MemoryReleaseHooks::DestroyAllHideUI = [this] { steps.push_back("windows"); };
        engine::GameObject* parked = engine::GameObject::Create("Probe");
        probe = parked->AddComponent<PoolProbe>();
        probe->steps = &steps;
        SceneObjectManager::GetCreatePool()["Probe"][parked->GetInstanceID()] = engine::Ref<engine::GameObject>(parked);
        // The object is entered in the pool of created objects first and then handed back, which
        // parks it in the recycle pool that a release empties.
        SceneObjectManager::DestroyObjectByPool(parked);
        LanguageManager::s_languageDataDict["Common/1"] = "text";
        RecordManager::GetData("GameSettingData");
    }
    void TearDown() override {
        // The hook and the listener hold a pointer to this fixture and the path and platform are
        // global, so all of them are reset before the next test.
        MemoryManager::ResetForTests();
        MemoryInfo::s_path = "/proc/meminfo";
        MemoryInfo::minf = {};
        MemoryReleaseHooks::Clear();
        SceneObjectManager::ResetForTests();
        LanguageManager::ResetForTests();
        GlobalEvent::ResetForTests();
        engine::Application::platform = engine::RuntimePlatform::LinuxPlayer;
        AssetsFixture::TearDown();
    }
    // A memory file with the total and available figures in MiB.
    void Figures(int64_t totalMiB, int64_t availableMiB) {
        // MemFree is written as half of MemAvailable, so that a mix-up of the two shows.
        // Figures(2048, 1024) must give 1024 used and 512 free.
        Write(MemoryInfo::s_path, "MemTotal:       " + std::to_string(totalMiB * 1024) + " kB\nMemFree:        " +
                                      std::to_string(availableMiB * 512) + " kB\nMemAvailable:   " +
                                      std::to_string(availableMiB * 1024) + " kB\n");
    }
    void Frame(float dt = 0.1f) {
        // The frame sets the elapsed time that the countdown in LateUpdate then uses, so it has to
        // come first.
        engine::Engine::RunFrame(dt);
        MemoryManager::LateUpdate();
    }
    // The window hook runs once per release, so its entries count the releases.
    int Releases() const { return static_cast<int>(std::count(steps.begin(), steps.end(), std::string("windows"))); }
    // The cascade ends with the language data's release.
    void FreeMemoryAndNoteTheLanguage() {
        MemoryManager::FreeMemory();
        // The language data has no callback to write a step, so its release is noted afterwards
        // from the empty dictionary.
        if (LanguageManager::s_languageDataDict.empty()) steps.push_back("language");
    }
    std::vector<std::string> steps;
    PoolProbe* probe = nullptr;
};

TEST(MemoryInfoLines, SubstringTestsSetEveryMatchingField) {
    struct Case {
        const char* line;
        int64_t MemoryFigures::*field;
        int64_t value;
    };
    // Inactive also sets active, since its name contains the other, but SwapCached must leave
    // cached at 0. The figures are in kB and come out in bytes, so 3000 becomes 3000 * 1024.
    const Case cases[] = {{"MemTotal:  3000 kB", &MemoryFigures::memtotal, 3000 * 1024},
                          {"Active(anon):  5 kB", &MemoryFigures::active, 5 * 1024},
                          {"Inactive:  7 kB", &MemoryFigures::inactive, 7 * 1024},
                          {"Inactive:  7 kB", &MemoryFigures::active, 7 * 1024},
                          {"Cached:  11 kB", &MemoryFigures::cached, 11 * 1024},
                          {"SwapCached:  9 kB", &MemoryFigures::swapcached, 9 * 1024},
                          {"SwapCached:  9 kB", &MemoryFigures::cached, 0},
                          {"Swap Free: 4 kB", &MemoryFigures::swapfree, 4 * 1024}};
    for (const Case& c : cases) {
        // Fresh figures for each line, so a value cannot come from the line before.
        MemoryFigures f;
        MemoryInfo::ParseLine(c.line, f);
        EXPECT_EQ(f.*c.field, c.value) << c.line;
    }
}

TEST_F(Memory, MissingFileKeepsTheFigures) {
    MemoryInfo::minf.memtotal = 42;
    EXPECT_FALSE(MemoryInfo::GetMemoryInfo());
    EXPECT_EQ(MemoryInfo::minf.memtotal, 42);
    Frame();
    // A failed read publishes nothing: the 42 left in minf must not show up as a total.
    EXPECT_EQ(MemoryManager::allMemory, 0);
}

TEST_F(Memory, LimitsByPlatformAndTotal) {
    struct Case {
        engine::RuntimePlatform platform;
        int64_t total;
        float limit;
    };
    // The total is in bytes and the limit in MiB, with -1 for no limit. A total right on a border
    // belongs to the higher band: one byte under 512 MiB gives 225, exactly 512 MiB gives 545.
    const Case cases[] = {{engine::RuntimePlatform::Android, 100 * kMiB, -1},
                          {engine::RuntimePlatform::LinuxPlayer, 100 * kMiB, -1},
                          {engine::RuntimePlatform::IPhonePlayer, 512 * kMiB - 1, 225},
                          {engine::RuntimePlatform::IPhonePlayer, 512 * kMiB, 545},
                          {engine::RuntimePlatform::IPhonePlayer, 1024 * kMiB, 1295},
                          {engine::RuntimePlatform::IPhonePlayer, 3072 * kMiB, 1940}};
    for (const Case& c : cases) {
        engine::Application::platform = c.platform;
        MemoryInfo::minf.memtotal = c.total;
        EXPECT_EQ(MemoryInfo::GetMemoryLimit(), c.limit) << c.total;
    }
}

TEST_F(Memory, SamplesOnTheFirstLateFrameAndAfterEachCountdown) {
    Figures(2048, 1024);
    // Init connects the sampling to the late update event, which the first sample is raised
    // through. The frames below call LateUpdate directly.
    MemoryManager::Init();
    engine::Engine::RunFrame(0.1f);
    ApplicationManager::s_OnApplicationLateUpdate.Invoke();
    EXPECT_FLOAT_EQ(MemoryManager::allMemory, 2048);
    EXPECT_FLOAT_EQ(MemoryManager::usedMemory, 1024);
    EXPECT_FLOAT_EQ(MemoryManager::freeMemory, 512);
    Figures(2048, 2000);
    // 0.5 s counts down over four frames of 0.125 s; the frame after samples.
    for (int i = 0; i < 4; ++i) {
        // 0.125 is exact in binary, so four frames bring the countdown to 0 without a rounding
        // error that could shift the sample by a frame.
        Frame(0.125f);
        EXPECT_FLOAT_EQ(MemoryManager::usedMemory, 1024) << i;
    }
    Frame(0.125f);
    EXPECT_FLOAT_EQ(MemoryManager::usedMemory, 48);
    EXPECT_GT(MemoryManager::totalAllocatedMemory, 0);
}

TEST_F(Memory, OnAndroidNothingIsEverReleased) {
    engine::Application::platform = engine::RuntimePlatform::Android;
    // 1023 of 1024 MiB are in use, but without a limit even this is no reason to release.
    Figures(1024, 1);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(MemoryManager::NeedReleaseMemory());
    EXPECT_EQ(Releases(), 0);
    LogCapture log;
    engine::SystemMemory::RaiseLowMemory();  // not subscribed before Init
    MemoryManager::Init();
    engine::SystemMemory::RaiseLowMemory();
    // The list holds one warning although the signal was raised twice, so the call before Init
    // reached nobody.
    EXPECT_EQ(log.Of(engine::LogType::Warning), (std::vector<std::string>{"低内存警告！！！"}));
    EXPECT_EQ(Releases(), 0);
}

TEST_F(Memory, CascadeRunsOncePerCrossingOfTheLimit) {
    engine::Application::platform = engine::RuntimePlatform::IPhonePlayer;
    Figures(1024, 100);  // used 924 of a 1 GiB device: under 1295
    // Ten frames of 0.1 s last longer than the 0.5 s countdown, so the new figures are sampled at
    // least once in each phase.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Releases(), 0);
    Figures(3072, 100);  // used 2972 of a 3 GiB device: over 1940
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(MemoryManager::NeedReleaseMemory());
    // The need lasts through all 30 frames, yet there is one release. Use has to fall below the
    // limit first, as the 1072 MiB of the next phase does, before another crossing counts.
    EXPECT_EQ(Releases(), 1);
    Figures(3072, 2000);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Releases(), 1);
    Figures(3072, 100);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Releases(), 2);
}

TEST_F(Memory, FreeMemoryRaisesTheEventBeforeAnyCacheIsCleared) {
    FreeMemoryAndNoteTheLanguage();
    EXPECT_EQ(steps, (std::vector<std::string>{"event", "windows", "pool", "language"}));
    EXPECT_TRUE(RecordManager::s_RecordCache.empty());
    EXPECT_TRUE(SceneObjectManager::GetRecyclePool().empty());
}

TEST_F(Memory, ThrowingReleaseStepIsLoggedAndTheCascadeGoesOn) {
    probe->fail = true;
    LogCapture log;
    FreeMemoryAndNoteTheLanguage();
    // The probe throws before it writes its step, so "pool" is missing, while the language data
    // after it is still released.
    EXPECT_EQ(steps, (std::vector<std::string>{"event", "windows", "language"}));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(Memory, InstallRegistersTheMonitorForTheStatusSwitch) {
    AssetsSetup::Install();
    ASSERT_EQ(FindUpward<IMemoryMonitor>(), &MemoryManager::Monitor());
    engine::Application::platform = engine::RuntimePlatform::IPhonePlayer;
    MemoryInfo::minf.memtotal = 3072 * kMiB;
    // 2000 is over the limit of 1940 for this total. It is set directly, so the answer does not
    // depend on a sample.
    MemoryManager::usedMemory = 2000;
    EXPECT_TRUE(CallUpward(&IMemoryMonitor::NeedReleaseMemory));
    CallUpward(&IMemoryMonitor::FreeMemory);
    EXPECT_EQ(Releases(), 1);
    ASSERT_TRUE(StartupHooks::MemoryManagerInit);
    // Calling the hook connects the late update, which the 72 MiB sampled below then proves.
    StartupHooks::MemoryManagerInit();
    Figures(3072, 3000);
    engine::Engine::RunFrame(0.1f);
    ApplicationManager::s_OnApplicationLateUpdate.Invoke();
    EXPECT_FLOAT_EQ(MemoryManager::usedMemory, 72);
    // The registration is global and TearDown does not remove it.
    RegisterUpward<IMemoryMonitor>(nullptr);
}

TEST_F(Memory, LowMemoryElsewhereReleasesEverything) {
    MemoryManager::Init();
    LogCapture log;
    // The signal releases at once, without asking for a limit, since this platform has none.
    engine::SystemMemory::RaiseLowMemory();
    EXPECT_EQ(Releases(), 1);
    EXPECT_TRUE(log.Contains("低内存警告！！！"));
}

}  // namespace

namespace {

// The Java runtime's System class as the bridge reaches it.
struct JavaSystem : engine::NativeClass {
    std::vector<std::string> calls;
    engine::NativeValue CallStatic(const std::string& method, const engine::NativeArgs&) override {
        // Throws for a method other than gc, so a call under a wrong name fails the test instead
        // of passing unseen.
        if (method != "gc") throw engine::NativeException("NoSuchMethodError: " + method);
        calls.push_back(method);
        return {};
    }
};

TEST(MemoryInfoCollect, AsksTheJavaRuntimeAndPassesTheBridgesFailureOn) {
    engine::Engine::Reset();
    auto system = std::make_shared<JavaSystem>();
    engine::NativeRuntime::RegisterClass("java.lang.System", system);
    MemoryInfo::gc_Collect();
    MemoryInfo::gc_Collect();
    EXPECT_EQ(system->calls, (std::vector<std::string>{"gc", "gc"}));
    engine::NativeRuntime::UnregisterClass("java.lang.System");
    try {
        MemoryInfo::gc_Collect();
        ADD_FAILURE() << "no Java runtime: the bridge throws";
    } catch (const engine::NativeException& e) {
        EXPECT_STREQ(e.what(), "ClassNotFoundException: java.lang.System");
    }
    // The test still owns the object after it is unregistered, so it can check that the failed
    // call did not reach it.
    EXPECT_EQ(system->calls.size(), 2u);
}

}  // namespace
