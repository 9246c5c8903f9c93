#include "netfw/PingGUI.h"

#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/TypeRegistry.h"
#include "netfw/PingProbeManager.h"

MUSEUM_REGISTER_TYPE(PingGUI, engine::Behaviour);

void PingGUI::ResultCallBack(const std::string& report) { resultString.push_back(report); }

namespace {
// A report callback that lands only while the screen lives.
PingProbeManager::ReportCallback Landing(PingGUI* gui) {
    engine::Ref<PingGUI> self(gui);
    return [self](const std::string& r, const PingStatistics&) {
        if (PingGUI* g = self.get()) g->ResultCallBack(r);
    };
}
}  // namespace

void PingGUI::PingList(int times) {
    for (const auto& host : hostLists) PingProbeManager::Ping(host, 4, times, Landing(this));
}

void PingGUI::Start() { PingList(pingTime); }

void PingGUI::OnGUI() {
    using engine::GUI;
    using engine::Rect;
    const float w = static_cast<float>(engine::Screen::width);
    float y = 0;
    GUI::Label(Rect{0, y, w, 60}, "URL：");
    y += 60;
    customURL = GUI::TextField(Rect{0, y, w, 60}, customURL);
    y += 60;
    const float bw = w / 4;
    if (GUI::Button(Rect{0, y, bw, 60}, "Ping")) {
        PingProbeManager::Ping(customURL, 4, 4, Landing(this));
    }
    if (GUI::Button(Rect{bw, y, bw, 60}, "Ping List All")) PingList(pingTime);
    if (GUI::Button(Rect{2 * bw, y, bw, 60}, "PingGetOptimalItem")) {
        engine::Ref<PingGUI> self(this);
        PingProbeManager::PingGetOptimalItem(
            hostLists,
            [self](const PingStatistics& best) {
                if (PingGUI* g = self.get()) g->ResultCallBack(best.ToString());
            },
            4, pingTime);
    }
    if (GUI::Button(Rect{3 * bw, y, bw, 60}, "Clear")) resultString.clear();
    y += 60;
    GUI::Label(Rect{0, y, w, 60}, "Ping Times：");
    y += 60;
    std::string edited = GUI::TextField(Rect{0, y, w, 60}, std::to_string(pingTime));
    try {
        size_t used = 0;
        int v = std::stoi(edited, &used);
        if (used == edited.size()) pingTime = v;
    } catch (const std::exception&) {
        // Not a whole number: the count stays.
    }
    y += 60;
    // The scroll view: each report in a box.
    for (const auto& text : resultString) {
        GUI::Box(Rect{0, y - pos.y, w, 200}, text);
        y += 200;
    }
}
