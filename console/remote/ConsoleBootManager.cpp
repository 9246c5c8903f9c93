/*
 * Creates the boot triggers from the type registry and polls them for their gesture. Init makes
 * one object per registered child of BootFunctionBase and gives each the settings and the boot
 * action; OnUpdate and OnGUI then pass every frame on to them. A trigger without its action still
 * marks itself as fired.
 */
#include "console/remote/ConsoleBootManager.h"

#include "engine/Application.h"
#include "engine/GuardedCall.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netlib/ReflectionTool.h"

// Init finds triggers through these registrations, so a new trigger class needs a line here to be
// created.
MUSEUM_REGISTER_TYPE(RemoteConsole::BootFunctionBase, void);
MUSEUM_REGISTER_TYPE(RemoteConsole::KeyboardBootConsole, RemoteConsole::BootFunctionBase);
MUSEUM_REGISTER_TYPE(RemoteConsole::TouchScreenBootConsole, RemoteConsole::BootFunctionBase);

namespace RemoteConsole {

void KeyboardBootConsole::OnInit(std::shared_ptr<ConsoleSettingData> settings, std::function<void()> onTriggerBoot) {
    config = std::move(settings);
    OnTriggerBoot = std::move(onTriggerBoot);
    engine::Debug::Log("KeyboardBootConsole.init");
}

void KeyboardBootConsole::OnUpdate() {
    if (isBoot) return;
    using engine::Input;
    if (!(Input::GetKey("f12") && Input::GetKey("a") && Input::GetKey("left shift"))) return;
    engine::Debug::Log("KeyboardBootConsole.OnTriggerBoot");
    // Set before the action runs, so an action that throws or leads back into OnUpdate cannot fire
    // the trigger twice.
    isBoot = true;
    if (OnTriggerBoot) OnTriggerBoot();
}

void TouchScreenBootConsole::OnInit(std::shared_ptr<ConsoleSettingData> settings,
                                    std::function<void()> onTriggerBoot) {
    config = std::move(settings);
    OnTriggerBoot = std::move(onTriggerBoot);
}

void TouchScreenBootConsole::OnUpdate() {
    if (isBoot) return;
    using engine::Input;
    if (Input::touchCount() != 1) return;
    const int taps = 1;
    if (taps < tapCount) return;
    // Here y grows upwards, so the top third has the large values. On a 1080 x 1920 screen the
    // limits are 0 < x < 360 and 1280 < y < 1920: a touch at (100, 1500) boots, one at (100, 1000)
    // does not.
    const engine::Vector2 p = Input::GetTouch(0).position;
    const int w = engine::Screen::width, h = engine::Screen::height;
    if (!(p.x > 0 && p.x < static_cast<float>(w / 3) && p.y > static_cast<float>(h - h / 3) &&
          p.y < static_cast<float>(h)))
        return;
    engine::Debug::Log("TouchScreenBootConsole.OnTriggerBoot");
    isBoot = true;
    if (OnTriggerBoot) OnTriggerBoot();
}

void ConsoleBootManager::Init(std::shared_ptr<ConsoleSettingData> settings, std::function<void()> onTriggerBoot) {
    const auto types = SimpleNetCore::ReflectionTool::GetChildTypes(engine::TypeRegistry::Of<BootFunctionBase>(), true);
    engine::Debug::Log("types.cout:" + std::to_string(types.size()));
    // Triggers from an earlier Init lie before this index and are not initialised again.
    const size_t first = bootFunctions.size();
    for (const engine::TypeInfo* t : types) {
        auto obj = SimpleNetCore::ReflectionTool::CreateDefultInstance(t);
        if (auto f = obj.As<BootFunctionBase>()) bootFunctions.push_back(std::move(f));
    }
    for (size_t i = first; i < bootFunctions.size(); ++i)
        engine::GuardedCall([&] { bootFunctions[i]->OnInit(settings, onTriggerBoot); });
}

void ConsoleBootManager::OnUpdate() {
    // Iterates over a copy, since a trigger's action may call Init, and growing the original
    // vector would invalidate the loop.
    for (const auto& f : std::vector(bootFunctions)) engine::GuardedCall([&] { f->OnUpdate(); });
}

void ConsoleBootManager::OnGUI() {
    for (const auto& f : std::vector(bootFunctions)) engine::GuardedCall([&] { f->OnGUI(); });
}

}  // namespace RemoteConsole
