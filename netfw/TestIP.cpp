/*
 * Draws two buttons above a scrolling view that shows the last lookup answer and, below it, the
 * log lines gathered since Start or the last clear. The log listener and the lookup callback only
 * change the two texts; OnGUI measures and draws them anew on each call.
 */
#include "netfw/TestIP.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/TypeRegistry.h"
#include "netfw/IPGeolocationManager.h"

MUSEUM_REGISTER_TYPE(TestIP, engine::Behaviour);

void TestIP::Start() {
    engine::Debug::AddMainThreadListener(engine::Debug::LogCallback::Bind(this, &TestIP::LogMessageReceived));
    m_listening = true;
}

void TestIP::OnDestroy() {
    // Binding the same object and method again names the listener added in Start; the flag skips
    // removal if Start never ran.
    if (m_listening)
        engine::Debug::RemoveMainThreadListener(engine::Debug::LogCallback::Bind(this, &TestIP::LogMessageReceived));
    m_listening = false;
}

void TestIP::LogMessageReceived(const std::string& condition, const std::string&, engine::LogType type) {
    logStr += "[" + std::string(engine::LogTypeName(type)) + "]" + condition + "\n";
}

void TestIP::OnGUI() {
    using engine::GUI;
    using engine::Rect;
    // Set before the CalcHeight calls below, since the measured heights depend on font size and
    // wrapping.
    GUI::skin.box.fontSize = 35;
    GUI::skin.box.alignment = engine::TextAnchor::UpperLeft;
    GUI::skin.box.wordWrap = true;
    const float w = static_cast<float>(engine::Screen::width);
    if (GUI::Button(Rect{0, 0, w, 75}, "Get IPGeolocation")) {
        showDetail = "Start Get IP。。。。";
        // The answer may come after this screen is gone, so the callback holds a Ref and drops the
        // answer when get() gives null.
        engine::Ref<TestIP> self(this);
        IPGeolocationManager::GetIPGeolocation([self](const std::optional<IPGeolocationDetail>& d) {
            if (TestIP* t = self.get()) t->showDetail = d ? d->ToJson() : "Get IP failed!";
        });
    }
    if (GUI::Button(Rect{0, 75, w, 75}, "Clear")) {
        showDetail.clear();
        logStr.clear();
    }
    const float detailH = GUI::skin.box.CalcHeight(showDetail, w);
    const float logH = GUI::skin.box.CalcHeight(logStr, w);
    // The two buttons take 2 x 75 = 150 units. A screen 120 high would give -30, which becomes 0.
    const float viewH = std::max(0.0f, static_cast<float>(engine::Screen::height) - 150);
    pos = GUI::BeginScrollView(Rect{0, 150, w, viewH}, pos, Rect{0, 0, w, detailH + logH});
    GUI::Box(Rect{0, 0, w, detailH}, showDetail, GUI::skin.box);
    GUI::Label(Rect{0, detailH, w, logH}, logStr, GUI::skin.box);
    GUI::EndScrollView();
}
