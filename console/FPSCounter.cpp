/*
 * Update adds up frames and unscaled time until more than calcRate seconds have passed, then
 * stores a whole-number rate that OnGUI draws until the next window ends. Init registers both
 * methods with this object's address, so Dispose has to run before the object is destroyed.
 */
#include "console/FPSCounter.h"

#include <string>

#include "app/ApplicationManager.h"
#include "console/DevelopReplayManager.h"
#include "engine/GUI.h"
#include "engine/Time.h"

void FPSCounter::Init() {
    auto* app = engine::GameObject::FindObjectOfType<ApplicationManager>();
    // When no ApplicationManager is found, the counter subscribes as in the development modes.
    if (app && app->m_AppMode == AppMode::Release) return;
    ApplicationManager::s_OnApplicationUpdate.Add(this, &FPSCounter::Update);
    DevelopReplayManager::s_ProfileGUICallBack.Add(this, &FPSCounter::OnGUI);
}

void FPSCounter::Dispose() {
    ApplicationManager::s_OnApplicationUpdate.Remove(this, &FPSCounter::Update);
    DevelopReplayManager::s_ProfileGUICallBack.Remove(this, &FPSCounter::OnGUI);
}

void FPSCounter::Update() {
    ++frameCount;
    rateDuration += engine::Time::unscaledDeltaTime;
    if (rateDuration > calcRate) {
        // Dividing by the measured time, not by calcRate, allows for the overshoot: 31 frames in
        // 0.52 s give 59.6, stored as 59.
        fps = static_cast<int>(static_cast<float>(frameCount) / rateDuration);
        frameCount = 0;
        rateDuration = 0;
    }
}

void FPSCounter::OnGUI() {
    engine::GUIStyle style = engine::GUI::skin.box;
    style.fontSize = 20;
    style.richText = true;
    style.alignment = engine::TextAnchor::UpperLeft;
    engine::GUI::Box(engine::Rect{0, 0, 200, 40}, "FPS：" + std::to_string(fps), style);
}
