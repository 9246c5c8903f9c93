#include "netfw/TestIP.h"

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
    const float w = static_cast<float>(engine::Screen::width);
    if (GUI::Button(Rect{0, 0, w, 75}, "Get IPGeolocation")) {
        showDetail = "Start Get IP。。。。";
        engine::Ref<TestIP> self(this);
        IPGeolocationManager::GetIPGeolocation([self](const std::optional<IPGeolocationDetail>& d) {
            if (TestIP* t = self.get()) t->showDetail = d ? d->ToJson() : "Get IP failed!";
        });
    }
    if (GUI::Button(Rect{0, 75, w, 75}, "Clear")) {
        showDetail.clear();
        logStr.clear();
    }
    GUI::Box(Rect{0, 150 - pos.y, w, 400}, showDetail);
    GUI::Label(Rect{0, 550 - pos.y, w, 2000}, logStr);
}
