#pragma once
// Boot triggers: gestures that ask for the console (a key chord, a touch in
// the top-left corner). Each fires at most once and then calls the action it
// was armed with. The starter pumps the manager every frame and GUI pass.
// Main thread.

#include <functional>
#include <memory>
#include <vector>

#include "console/remote/ConsoleSettingData.h"

namespace RemoteConsole {

class BootFunctionBase {
public:
    virtual ~BootFunctionBase() = default;
    virtual void OnInit(std::shared_ptr<ConsoleSettingData> settings, std::function<void()> onTriggerBoot) = 0;
    virtual void OnUpdate() = 0;
    virtual void OnGUI() = 0;
};

// F12, A and left Shift held in one frame.
class KeyboardBootConsole : public BootFunctionBase {
public:
    void OnInit(std::shared_ptr<ConsoleSettingData> settings, std::function<void()> onTriggerBoot) override;
    void OnUpdate() override;
    void OnGUI() override {}

    std::function<void()> OnTriggerBoot;
    std::shared_ptr<ConsoleSettingData> config;
    bool isBoot = false;
};

// Exactly one touch inside the top-left ninth of the screen (its left column
// of pixels excluded). The engine's touches carry no tap count; each counts once.
class TouchScreenBootConsole : public BootFunctionBase {
public:
    void OnInit(std::shared_ptr<ConsoleSettingData> settings, std::function<void()> onTriggerBoot) override;
    void OnUpdate() override;
    void OnGUI() override {}

    std::function<void()> OnTriggerBoot;
    std::shared_ptr<ConsoleSettingData> config;
    int32_t tapCount = 0;
    bool isBoot = false;
};

class ConsoleBootManager {
public:
    static inline std::vector<std::shared_ptr<BootFunctionBase>> bootFunctions;

    // Arms one of every registered trigger type (a second call arms another set).
    static void Init(std::shared_ptr<ConsoleSettingData> settings, std::function<void()> onTriggerBoot);
    static void OnUpdate();
    static void OnGUI();
};

}  // namespace RemoteConsole
