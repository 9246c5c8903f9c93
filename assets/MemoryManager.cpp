/*
 * Samples the device's memory once per UpdateMemoryTime and frees caches when the used figure
 * reaches the device's limit. Init hooks LateUpdate to the late frame and OnLowMemoryCallBack to
 * the engine's low-memory signal; both can lead to FreeMemory, as can the Monitor adapter. The
 * decisions share usedMemory, which LateUpdate refreshes when a sample succeeds, so between
 * samples NeedReleaseMemory answers from the last one.
 */
#include "assets/MemoryManager.h"

#include "app/ApplicationManager.h"
#include "app/ConfigManager.h"
#include "app/DataManager.h"
#include "app/GlobalEvent.h"
#include "app/IMemoryMonitor.h"
#include "app/LanguageManager.h"
#include "app/MemoryEvent.h"
#include "app/SceneObjectManager.h"
#include "app/Upward.h"
#include "assets/AssetsUnloadHandler.h"
#include "assets/MemoryInfo.h"
#include "assets/MemoryReleaseHooks.h"
#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SystemMemory.h"
#include "engine/Time.h"

namespace {

const int s_token = 0;  // identity of the monitor's subscriptions

class Monitor final : public IMemoryMonitor {
    bool NeedReleaseMemory() override { return MemoryManager::NeedReleaseMemory(); }
    void FreeMemory() override { MemoryManager::FreeMemory(); }
};

}  // namespace

IMemoryMonitor& MemoryManager::Monitor() {
    // The leading :: is needed: inside this member function the plain name Monitor means the
    // function itself, not the class above.
    static ::Monitor monitor;
    return monitor;
}

double MemoryManager::ByteToM(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void MemoryManager::Init() {
    // Once: a repeated Init (a new application object) replaces the subscriptions.
    s_isInit = true;
    // Remove gets a delegate with the same token and an empty body, as the token identifies the
    // entry.
    ApplicationManager::s_OnApplicationLateUpdate.Remove(
        decltype(ApplicationManager::s_OnApplicationLateUpdate)::Bind(&s_token, [] {}));
    engine::SystemMemory::lowMemory.Remove(engine::Delegate<void()>::Bind(&s_token, [] {}));
    ApplicationManager::s_OnApplicationLateUpdate.Add(&s_token, [] { LateUpdate(); });
    engine::SystemMemory::lowMemory.Add(&s_token, [] { OnLowMemoryCallBack(); });
}

void MemoryManager::LateUpdate() {
    if (ApplicationManager::GetAppMode() != AppMode::Release) {
        totalReservedMemory = ByteToM(engine::SystemMemory::GetTotalReservedMemoryLong());
        totalAllocatedMemory = ByteToM(engine::SystemMemory::GetTotalAllocatedMemoryLong());
    }
    if (tempTime <= 0) {
        tempTime = UpdateMemoryTime;
        if (MemoryInfo::GetMemoryInfo()) {
            freeMemory = static_cast<float>(ByteToM(MemoryInfo::minf.memfree));
            allMemory = static_cast<float>(ByteToM(MemoryInfo::minf.memtotal));
            usedMemory = static_cast<float>(ByteToM(MemoryInfo::minf.memused));
        }
        // The cascade needs a step from under to over: with a limit of 1000, samples of 900, 1100,
        // 1200, 900 and 1100 free memory at the second and the fifth.
        const bool over = NeedReleaseMemory();
        const bool crossed = over && !s_overLimit;
        s_overLimit = over;
        if (crossed) FreeMemory();
    } else {
        tempTime -= engine::Time::deltaTime;
    }
    AssetsUnloadHandler::LateUpdate();
    // Runs on each late frame against the last usedMemory: at 60 frames a second and 0.5 seconds
    // between samples, UnloadOne may run about 30 times before the figure is measured again.
    if (OpenAutoMemoryClean && NeedReleaseMemory()) AssetsUnloadHandler::UnloadOne();
}

bool MemoryManager::NeedReleaseMemory() {
    const float limit = MemoryInfo::GetMemoryLimit();
    // Both figures are in megabytes, and a usedMemory equal to the limit already counts as over.
    return limit != -1 && limit <= usedMemory;
}

void MemoryManager::FreeHeapMemory() {
    DataManager::CleanCache();
    ConfigManager::CleanCache();
    RecordManager::CleanCache();
}

void MemoryManager::FreeMemory() {
    GlobalEvent::DispatchEvent(MemoryEvent::FreeMemory);
    engine::GuardedCall([] { CallUpward(MemoryReleaseHooks::DestroyAllHideUI); });
    engine::GuardedCall(SceneObjectManager::CleanPool);
    engine::GuardedCall(LanguageManager::Release);
    FreeHeapMemory();
    // Comes last, so that assets the earlier steps let go of can count as unused by now.
    engine::Resources::UnloadUnusedAssets();
}

void MemoryManager::OnLowMemoryCallBack() {
    engine::Debug::LogWarning("低内存警告！！！");
    // On Android the signal is only logged; elsewhere the cascade and UnloadAll follow at once,
    // whatever the limit says.
    if (engine::Application::platform == engine::RuntimePlatform::Android) return;
    FreeMemory();
    AssetsUnloadHandler::UnloadAll();
}

void MemoryManager::ResetForTests() {
    if (s_isInit) {
        ApplicationManager::s_OnApplicationLateUpdate.Remove(decltype(ApplicationManager::s_OnApplicationLateUpdate)::Bind(&s_token, [] {}));
        engine::SystemMemory::lowMemory.Remove(engine::Delegate<void()>::Bind(&s_token, [] {}));
    }
    s_isInit = false;
    s_overLimit = false;
    OpenAutoMemoryClean = true;
    UpdateMemoryTime = 0.5f;
    tempTime = freeMemory = allMemory = usedMemory = 0;
    totalReservedMemory = totalAllocatedMemory = 0;
}
