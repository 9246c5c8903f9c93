/*
 * Keeps one application status current and moves between statuses by class name. EnterStatus
 * filters out a repeat of the recorded name, and EnterStatusLogic chooses between a direct switch,
 * a first entry and a faded switch; all three end with MakeCurrent, enterCurrent and notifyChange
 * in that order. The s_status cache owns the objects, while s_currentAppStatus is a plain pointer
 * to one of them. Init has to run before the current status receives updates and GUI passes.
 */
#include "app/ApplicationStatusManager.h"

#include "app/ApplicationManager.h"
#include "app/IMemoryMonitor.h"
#include "app/IWindowHost.h"
#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace {

// Identity of the switch step handed to the camera fade.
const char s_switchStepToken = 0;

// The trailing space separates the name from the message: "EnterStatus Exception " and "Lobby"
// give "EnterStatus Exception Lobby ".
std::string stepPrefix(const char* prefix, const std::string& statusName) {
    return prefix + statusName + " ";
}

void setInput(bool enable) { CallUpward(&IWindowHost::SetEventSystemEnable, enable); }

void freeMemoryWhenAsked() {
    if (CallUpward(&IMemoryMonitor::NeedReleaseMemory)) CallUpward(&IMemoryMonitor::FreeMemory);
}

void logNoStatusClass(const std::string& statusName) {
    engine::Debug::LogError(stepPrefix("EnterStatus Exception ", statusName) +
                            "no status class of this name; the current status stays");
}

void enterCurrent(const std::string& statusName) {
    // Valid only after MakeCurrent has succeeded, because the pointer is used without a null test.
    IApplicationStatus* status = ApplicationStatusManager::s_currentAppStatus;
    engine::GuardedCall([status] { status->OnEnterStatus(); }, stepPrefix("EnterStatus Exception ", statusName));
}

void notifyChange(const std::string& statusName) {
    if (!ApplicationStatusManager::OnStatusChangeCallBack) return;
    IApplicationStatus* status = ApplicationStatusManager::s_currentAppStatus;
    engine::GuardedCall([status] { ApplicationStatusManager::OnStatusChangeCallBack.Invoke(status); }, stepPrefix("EnterStatus Exception ", statusName));
}

}  // namespace

// ---- frame hooks

void ApplicationStatusManager::Init() {
    // The hooks look up s_currentAppStatus on each call, so one subscription serves all later
    // switches.
    ApplicationManager::s_OnApplicationUpdate.Add(&ApplicationStatusManager::AppUpdate);
    ApplicationManager::s_OnApplicationOnGUI.Add(&ApplicationStatusManager::AppOnGUI);
}

void ApplicationStatusManager::AppUpdate() {
    if (s_currentAppStatus) s_currentAppStatus->OnUpdate();
}

void ApplicationStatusManager::AppOnGUI() {
    if (s_currentAppStatus) s_currentAppStatus->OnGUI();
}

void ApplicationStatusManager::SetFadeTime(float fadeInTime, float afterInDelayTime, float fadeOutTime) {
    // The times are read when a fade starts, so a change applies from the next faded switch.
    s_fadeInTime = fadeInTime;
    s_afterInDelayTime = afterInDelayTime;
    s_fadeOutTime = fadeOutTime;
}

// ---- switching

void ApplicationStatusManager::EnterStatus(const std::string& statusName, bool isFade) {
    // The recorded name changes in MakeCurrent, not when a fade starts, so during the fade-in this
    // still compares with the outgoing status.
    if (s_currentAppStatusName && *s_currentAppStatusName == statusName) return;
    EnterStatusLogic(statusName, isFade);
}

void ApplicationStatusManager::EnterStatusLogic(const std::string& statusName, bool isFade) {
    // Checked first, so that a bad name leaves the current status untouched.
    if (!IsStatusClass(statusName)) {
        logNoStatusClass(statusName);
        return;
    }
    if (isFade && s_currentAppStatus) {
        // Input stays off during the fade-in; SwitchAfterFadeIn turns it on again, whether the
        // camera service or the fallback below runs it.
        setInput(false);
        // The name is captured by value because the step may run long after the caller's string is
        // gone.
        CallBack<> step = CallBack<>::Bind(&s_switchStepToken, [statusName] { SwitchAfterFadeIn(statusName); });
        if (!CallUpward(StartupHooks::CameraFadeInToOut, s_fadeInTime, s_afterInDelayTime, s_fadeOutTime, step,
                        CallBack<>(), 0.0f, false))
            SwitchAfterFadeIn(statusName);  // no fade service: switch at once
        return;
    }
    // Input and memory are left alone on this route, as there is no outgoing status to close.
    if (isFade) {
        // The first entry: nothing to fade from.
        if (!MakeCurrent(statusName)) return;
        enterCurrent(statusName);
        notifyChange(statusName);
        return;
    }
    if (IApplicationStatus* old = s_currentAppStatus) {
        setInput(false);
        old->CloseAllUI(true);
        // The exit hook and the memory release share one guard, so a throwing hook also skips the
        // release; SwitchAfterFadeIn guards the hook alone and still releases. The log label names
        // the status being entered, not the one leaving.
        engine::GuardedCall([old] {
            old->OnExitStatus();
            freeMemoryWhenAsked();
        }, stepPrefix("EnterStatus Exception ", statusName));
    }
    if (!MakeCurrent(statusName)) {
        // The previous status remains current after a failed creation, so input has to come back
        // before returning or it would stay off.
        setInput(true);
        return;
    }
    enterCurrent(statusName);
    // The entry hook is guarded, so this line is reached even when it throws, and listeners are
    // told with input already on.
    setInput(true);
    notifyChange(statusName);
}

// The faded switch, run when the screen is black.
void ApplicationStatusManager::SwitchAfterFadeIn(const std::string& statusName) {
    // Undoes the switch-off made when the fade began. Standing first, it holds even if MakeCurrent
    // fails below.
    setInput(true);
    if (IApplicationStatus* old = s_currentAppStatus) {
        old->CloseAllUI(false);
        engine::GuardedCall([old] { old->OnExitStatus(); }, stepPrefix("OnExitStatus Exception ", statusName));
    }
    freeMemoryWhenAsked();
    if (!MakeCurrent(statusName)) return;
    enterCurrent(statusName);
    notifyChange(statusName);
}

// Records the name and makes the status current. On failure (the status
// cannot be created) the names and the current status stay as they were.
bool ApplicationStatusManager::MakeCurrent(const std::string& statusName) {
    ApplicationManager* app = ApplicationManager::Instance();
    const std::optional<std::string> oldName = s_currentAppStatusName;
    const std::string oldShown = app ? app->currentStatus : std::string();
    // The name is published before the status is created, so an OnCreate run by GetStatus already
    // sees the target's name while s_currentAppStatus is still the outgoing status. The copies
    // above allow the rollback.
    s_currentAppStatusName = statusName;
    if (app) app->currentStatus = statusName;
    IApplicationStatus* status = nullptr;
    // A throwing creation and a null result both leave status null, so one test handles both.
    engine::GuardedCall([&] { status = GetStatus(statusName); }, stepPrefix("EnterStatus Exception ", statusName));
    if (!status) {
        s_currentAppStatusName = oldName;
        if (app) app->currentStatus = oldShown;
        return false;
    }
    s_currentAppStatus = status;
    return true;
}

void ApplicationStatusManager::EnterTestModel(const std::string& statusName) {
    if (!IsStatusClass(statusName)) {
        logNoStatusClass(statusName);
        return;
    }
    if (IApplicationStatus* old = s_currentAppStatus) {
        old->CloseAllUI(true);
        old->OnExitStatus();
    }
    IApplicationStatus* status = GetStatus(statusName);
    if (!status) return;
    s_currentAppStatus = status;
    // Test data goes in before OnEnterStatus so that the entry hook can use it. Without an
    // ApplicationManager the mode reads as Developing, and the data is supplied too.
    if (ApplicationManager::GetAppMode() != AppMode::Release) status->EnterStatusTestData();
    status->OnEnterStatus();
}

// ---- the cache

bool ApplicationStatusManager::IsStatusClass(const std::string& statusName) {
    // A cached name belongs to a status that was already created, so the registry need not be
    // asked.
    if (s_status.count(statusName)) return true;
    const engine::TypeInfo* type = engine::TypeRegistry::Find(statusName);
    const engine::TypeInfo* base = engine::TypeRegistry::Of<IApplicationStatus>();
    // A registered status class without a factory is refused here too, before the current status
    // is closed for a target that cannot be built.
    return type && base && type->factory && engine::TypeRegistry::IsDerived(type, base);
}

IApplicationStatus* ApplicationStatusManager::GetStatus(const std::string& statusName) {
    auto it = s_status.find(statusName);
    return it != s_status.end() ? it->second.get() : CreateStatus(statusName);
}

IApplicationStatus* ApplicationStatusManager::CreateStatus(const std::string& statusName) {
    // Looked up again because this method can be called directly; a cached name then returns the
    // existing object and not a second one.
    auto it = s_status.find(statusName);
    if (it != s_status.end()) return it->second.get();
    std::shared_ptr<IApplicationStatus> status = engine::TypeRegistry::CreateAs<IApplicationStatus>(statusName);
    if (!status) {
        engine::Debug::LogError("CreateStatus error: no status class named " + statusName);
        return nullptr;
    }
    // Runs before the status is cached: if it throws, nothing is stored and the next request
    // builds a fresh object.
    status->OnCreate();
    s_status.emplace(statusName, status);
    return status.get();
}

void ApplicationStatusManager::ResetForTests() {
    // Cleared before the cache is emptied, so the plain pointer never refers to a destroyed
    // status.
    s_currentAppStatus = nullptr;
    s_currentAppStatusName.reset();
    OnStatusChangeCallBack.Clear();
    s_status.clear();
    // These repeat the initial values in the header and have to change together with them.
    s_fadeInTime = 0.5f;
    s_afterInDelayTime = 0.1f;
    s_fadeOutTime = 0.4f;
}
