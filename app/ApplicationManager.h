#pragma once
// The start-up behaviour: reads the application mode, starts every framework
// subsystem in a fixed order, enters the first status, then fans each engine
// notification out to a static multicast callback. Main thread only.
//
// The first scene holds one object carrying it (type "ApplicationManager");
// start-up runs inside the engine's creation of that object (Awake). Services
// of higher libraries are reached through StartupHooks.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Delegate.h"
#include "engine/Object.h"

enum class AppMode { Developing = 0, QA = 1, Release = 2 };

using ApplicationVoidCallback = engine::Delegate<void()>;
using ApplicationBoolCallback = engine::Delegate<void(bool status)>;

class ApplicationManager : public engine::Behaviour {
public:
    // Editor values.
    AppMode m_AppMode = AppMode::Developing;
    bool m_useAssetsBundle = false;
    bool m_recordInput = true;
    bool m_quickLunch = true;
    std::string m_Status;
    std::vector<std::string> m_globalLogic;
    std::string currentStatus;
    bool showLanguageValue = false;
    bool useCacheWhenLoadResource = true;

    // Multicast; invoked in subscription order. The per-frame, late, fixed,
    // GUI and gizmo calls are not guarded: a throwing subscriber skips the
    // later ones for that call. Quit, pause and focus are guarded and logged.
    static inline ApplicationVoidCallback s_OnApplicationModuleInitEnd;
    static inline ApplicationVoidCallback s_OnApplicationQuit;
    static inline ApplicationBoolCallback s_OnApplicationPause;
    static inline ApplicationBoolCallback s_OnApplicationFocus;
    static inline ApplicationVoidCallback s_OnApplicationUpdate;
    static inline ApplicationVoidCallback s_OnApplicationFixedUpdate;
    static inline ApplicationVoidCallback s_OnApplicationOnGUI;
    static inline ApplicationVoidCallback s_OnApplicationOnDrawGizmos;
    static inline ApplicationVoidCallback s_OnApplicationLateUpdate;

    // The running instance; when none is recorded (or it was destroyed), the
    // first ApplicationManager in the scene is recorded. Null when there is none.
    static ApplicationManager* Instance();
    static void SetInstance(ApplicationManager* manager);
    // m_AppMode of the instance; Developing (the editor default) without one.
    static AppMode GetAppMode();
    bool UseAssetsBundle() const { return m_useAssetsBundle; }
    // Application version, ".", hot-update version.
    static std::string Version();

    // The start-up sequence (run by Awake).
    void AppLaunch();
    void SetResourceLoadType(bool useCache);
    void InitGlobalLogic();

    // Editor values from a scene file: keys named like the fields; m_AppMode is
    // the mode's name, m_globalLogic an array of class names. Throws
    // std::runtime_error naming the key when a value has the wrong kind.
    void LoadEditorValues(const nlohmann::json& values) override;

    // The mode of that name ("Developing", "QA", "Release"); throws
    // std::runtime_error for any other text.
    static AppMode ParseAppMode(const std::string& text);
    static std::string AppModeName(AppMode mode);

    // Engine notifications.
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnGUI() override;
    void OnDrawGizmos() override;
    void OnApplicationQuit() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // Empties the nine callbacks and forgets the instance (tests only).
    static void ResetForTests();

private:
    static inline engine::Ref<ApplicationManager> s_instance;
};
