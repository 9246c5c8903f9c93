/*
 * Turns the creation of one scene object into a running application. Awake records the instance,
 * settles the mode and calls AppLaunch, which starts the services and then either enters the first
 * status itself or leaves that to a launch step held by the developer tools. From then on the
 * engine's notifications are passed to the static callbacks, through which
 * ApplicationStatusManager drives the current status. LoadEditorValues has to run before Awake for
 * its values to shape the start-up.
 */
#include "app/ApplicationManager.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/ApplicationStatusManager.h"
#include "app/GlobalLogicManager.h"
#include "app/Upward.h"
#include "app/StartupHooks.h"
#include "app/Timer.h"
#include "engine/Application.h"
#include "engine/GuardedCall.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(ApplicationManager, engine::Behaviour);
MUSEUM_REGISTER_ENUM(AppMode, {{"Developing", 0}, {"QA", 1}, {"Release", 2}});

// ---- instance and facts

ApplicationManager* ApplicationManager::Instance() {
    // The stored reference reads as null once its object is destroyed, which leads on to the scene
    // search. A search that finds nothing stores null, so the next call searches again.
    if (ApplicationManager* m = s_instance.get()) return m;
    ApplicationManager* found = engine::GameObject::FindObjectOfType<ApplicationManager>();
    s_instance = found;
    return found;
}

void ApplicationManager::SetInstance(ApplicationManager* manager) { s_instance = manager; }

AppMode ApplicationManager::GetAppMode() {
    ApplicationManager* m = Instance();
    return m ? m->m_AppMode : AppMode::Developing;
}

std::string ApplicationManager::Version() {
    // With application version "1.2" and a hook that answers "7", the result is "1.2.7".
    return engine::Application::version + "." + CallUpward(StartupHooks::HotUpdateVersion);
}

AppMode ApplicationManager::ParseAppMode(const std::string& text) {
    // Names only, plus the decimal numbers of the three modes.
    std::optional<AppMode> mode = engine::TypeRegistry::EnumParse<AppMode>(text);
    // The range test confines numeric text to the three modes: "2" gives Release, while "3" throws
    // even if the parser accepts it.
    if (!mode || static_cast<int>(*mode) < 0 || static_cast<int>(*mode) > 2)
        throw std::runtime_error("AppMode: \"" + text + "\" is no application mode (Developing, QA, Release)");
    return *mode;
}

std::string ApplicationManager::AppModeName(AppMode mode) { return engine::TypeRegistry::EnumName(mode); }

// ---- editor values

namespace {

// Null means the key is absent, which callers take as "keep the field's present value". The
// pointer leads into values and must not outlive it.
const nlohmann::json* valueOf(const nlohmann::json& values, const char* key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

// out is written only after the kind check, so a missing key or a throw leaves it as it was. A
// JSON null counts as present and throws.
void readBool(const nlohmann::json& values, const char* key, bool& out) {
    if (const nlohmann::json* v = valueOf(values, key)) {
        if (!v->is_boolean()) throw std::runtime_error(std::string(key) + " must be true or false");
        out = v->get<bool>();
    }
}

void readString(const nlohmann::json& values, const char* key, std::string& out) {
    if (const nlohmann::json* v = valueOf(values, key)) {
        if (!v->is_string()) throw std::runtime_error(std::string(key) + " must be a text");
        out = v->get<std::string>();
    }
}

}  // namespace

// Fields are assigned one after another, so a throw keeps the earlier ones: a bad m_Status arrives
// when the mode and three flags are already set. Unknown keys are ignored.
void ApplicationManager::LoadEditorValues(const nlohmann::json& values) {
    if (!values.is_object()) throw std::runtime_error("the values of ApplicationManager must be an object");
    if (const nlohmann::json* v = valueOf(values, "m_AppMode")) {
        if (!v->is_string()) throw std::runtime_error("m_AppMode must be the name of an AppMode");
        try {
            m_AppMode = ParseAppMode(v->get<std::string>());
        } catch (const std::exception& e) {
            // Rethrown to put the key in front, since ParseAppMode knows only the text and not
            // where it came from.
            throw std::runtime_error(std::string("m_AppMode: ") + e.what());
        }
    }
    readBool(values, "m_useAssetsBundle", m_useAssetsBundle);
    readBool(values, "m_recordInput", m_recordInput);
    readBool(values, "m_quickLunch", m_quickLunch);
    readString(values, "m_Status", m_Status);
    if (const nlohmann::json* v = valueOf(values, "m_globalLogic")) {
        if (!v->is_array()) throw std::runtime_error("m_globalLogic must be an array of class names");
        // Collected in a local list first, so a bad element throws before m_globalLogic is
        // touched.
        std::vector<std::string> names;
        for (const auto& n : *v) {
            if (!n.is_string()) throw std::runtime_error("m_globalLogic must be an array of class names");
            names.push_back(n.get<std::string>());
        }
        m_globalLogic = std::move(names);
    }
    readBool(values, "showLanguageValue", showLanguageValue);
    readBool(values, "useCacheWhenLoadResource", useCacheWhenLoadResource);
}

// ---- start-up

void ApplicationManager::Awake() {
    // Comes first because code reached from AppLaunch, such as MakeCurrent and GetAppMode, looks
    // this object up through Instance().
    SetInstance(this);
    // On a device the developer tools may have stored another mode.
    if (!engine::Application::isEditor()) {
        // With nothing stored, the fallback is the editor mode's own name, which parses back to
        // the same mode.
        const std::string text = engine::PlayerPrefs::GetString("AppMode", AppModeName(m_AppMode));
        // An unusable stored text makes the parser throw before the assignment, so m_AppMode keeps
        // its editor value and start-up goes on.
        engine::GuardedCall([&] { m_AppMode = ParseAppMode(text); });
    }
    AppLaunch();
}

void ApplicationManager::AppLaunch() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
    engine::Application::runInBackground = true;
    engine::Screen::sleepTimeout = engine::Screen::NeverSleep;

    SetResourceLoadType(useCacheWhenLoadResource);
    CallUpward(StartupHooks::AudioPlayManagerInit);
    CallUpward(StartupHooks::MemoryManagerInit);
    Timer::Init();
    CallUpward(StartupHooks::InputManagerInit);
    CallUpward(StartupHooks::UIManagerInit);
    // Callbacks run in subscription order, so the current status is updated ahead of anything that
    // subscribes later in this sequence.
    ApplicationStatusManager::Init();
    GlobalLogicManager::Init();

    // Release enters its first status inside this call. The other modes only register a step, so a
    // status need not be current when AppLaunch returns.
    if (m_AppMode == AppMode::Release) {
        CallUpward(StartupHooks::LogInit, false);
        CallUpward(StartupHooks::SDKManagerInit);
        // Global logics are initialised before the first status is entered, so its entry hook can
        // build on them. The launch step below keeps the same order.
        InitGlobalLogic();
        // No status is current yet, so this enters at once without a fade.
        ApplicationStatusManager::EnterStatus(m_Status, true);
    } else {
        CallUpward(StartupHooks::GUIConsoleInit);
        // The developer tools run this when the developer launches the game.
        engine::Ref<ApplicationManager> self(this);
        // The step can run after this object is gone, so it captures a checked reference and ends
        // quietly when that reads as null.
        CallUpward(StartupHooks::DevelopReplayAddLaunchStep, CallBack<>::Bind(this, [self] {
                     ApplicationManager* app = self.get();
                     if (!app) return;
                     CallUpward(StartupHooks::SDKManagerInit);
                     app->InitGlobalLogic();
                     ApplicationStatusManager::EnterTestModel(app->m_Status);
                 }));
        // Follows the registration above, so the step is already in place if this call launches
        // the game straight away.
        CallUpward(StartupHooks::DevelopReplayInit, m_quickLunch);
    }

    // Placed after the branch: in Release the first status is entered before the language service
    // starts and before the end-of-init callback fires.
    CallUpward(StartupHooks::LanguageManagerInit);
    if (s_OnApplicationModuleInitEnd) s_OnApplicationModuleInitEnd.Invoke();
}

// Only bundle mode checks the local version, and it does so before the resource manager starts.
void ApplicationManager::SetResourceLoadType(bool useCache) {
    if (m_useAssetsBundle) {
        CallUpward(StartupHooks::HotUpdateCheckLocalVersion);
        CallUpward(StartupHooks::ResourceManagerInitialize, true, useCache);
    } else {
        CallUpward(StartupHooks::ResourceManagerInitialize, false, useCache);
    }
}

void ApplicationManager::InitGlobalLogic() {
    // Copied: a global logic may not change the list under the walk.
    const std::vector<std::string> names = m_globalLogic;
    // Names are passed in list order, and a repeated name is passed on again.
    for (const std::string& name : names) GlobalLogicManager::InitLogic(name);
}

// ---- fan-out

void ApplicationManager::Update() {
    // A callback without subscribers tests false, so the relay then does nothing. The other relays
    // rely on the same test.
    if (s_OnApplicationUpdate) s_OnApplicationUpdate.Invoke();
}

void ApplicationManager::LateUpdate() {
    if (s_OnApplicationLateUpdate) s_OnApplicationLateUpdate.Invoke();
}

void ApplicationManager::FixedUpdate() {
    if (s_OnApplicationFixedUpdate) s_OnApplicationFixedUpdate.Invoke();
}

void ApplicationManager::OnGUI() {
    if (s_OnApplicationOnGUI) s_OnApplicationOnGUI.Invoke();
}

void ApplicationManager::OnDrawGizmos() {
    if (s_OnApplicationOnDrawGizmos) s_OnApplicationOnDrawGizmos.Invoke();
}

void ApplicationManager::OnApplicationQuit() {
    // One guard surrounds the whole Invoke: the exception stops here, but subscribers after the
    // throwing one are still skipped.
    if (s_OnApplicationQuit) engine::GuardedCall([] { s_OnApplicationQuit.Invoke(); });
}

void ApplicationManager::OnApplicationPause(bool paused) {
    if (s_OnApplicationPause) engine::GuardedCall([paused] { s_OnApplicationPause.Invoke(paused); });
}

void ApplicationManager::OnApplicationFocus(bool focused) {
    if (s_OnApplicationFocus) engine::GuardedCall([focused] { s_OnApplicationFocus.Invoke(focused); });
}

void ApplicationManager::ResetForTests() {
    // The callbacks are static and outlive the instance, so one test's subscribers would reach the
    // next. This also drops what ApplicationStatusManager::Init subscribed, so that has to run
    // again.
    s_OnApplicationModuleInitEnd.Clear();
    s_OnApplicationQuit.Clear();
    s_OnApplicationPause.Clear();
    s_OnApplicationFocus.Clear();
    s_OnApplicationUpdate.Clear();
    s_OnApplicationFixedUpdate.Clear();
    s_OnApplicationOnGUI.Clear();
    s_OnApplicationOnDrawGizmos.Clear();
    s_OnApplicationLateUpdate.Clear();
    s_instance = nullptr;
}
