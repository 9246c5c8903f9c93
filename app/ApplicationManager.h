#pragma once
// The start-up behaviour: reads the application mode, starts every framework
// subsystem in a fixed order, enters the first status, then fans each engine
// notification out to a static multicast callback. Main thread only.
//
// (Shell: the start-up and fan-out are completed with the framework core.)

#include <string>
#include <vector>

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

    static inline ApplicationVoidCallback s_OnApplicationModuleInitEnd;
    static inline ApplicationVoidCallback s_OnApplicationQuit;
    static inline ApplicationBoolCallback s_OnApplicationPause;
    static inline ApplicationBoolCallback s_OnApplicationFocus;
    static inline ApplicationVoidCallback s_OnApplicationUpdate;
    static inline ApplicationVoidCallback s_OnApplicationFixedUpdate;
    static inline ApplicationVoidCallback s_OnApplicationOnGUI;
    static inline ApplicationVoidCallback s_OnApplicationOnDrawGizmos;
    static inline ApplicationVoidCallback s_OnApplicationLateUpdate;
};
