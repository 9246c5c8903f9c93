/*
 * Draws the ping screen and collects the report texts it shows. Start and the buttons launch
 * probes through PingProbeManager, whose callbacks arrive in later frames and append to
 * resultString by way of ResultCallBack. OnGUI redraws everything on each call, so the edited
 * host, the ping count and the scroll position are kept in members between calls.
 */
#include "netfw/PingGUI.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/Application.h"
#include "engine/GUI.h"
#include "engine/TypeRegistry.h"
#include "netfw/PingProbeManager.h"

MUSEUM_REGISTER_TYPE(PingGUI, engine::Behaviour);

void PingGUI::ResultCallBack(const std::string& report) { resultString.push_back(report); }

namespace {
// The text as a whole number (surrounding blanks allowed), or nothing.
std::optional<int> WholeNumber(const std::string& text) {
    const size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    const size_t e = text.find_last_not_of(" \t");
    const std::string digits = text.substr(b, e - b + 1);
    // from_chars takes no plus sign, so one is skipped here: "+5" gives 5. In "+-5" it stays in
    // place, so that the text is refused instead of read as -5.
    const char* first = digits.data() + (digits[0] == '+' && digits.size() > 1 && digits[1] != '-' ? 1 : 0);
    int v = 0;
    auto [end, ec] = std::from_chars(first, digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

// A report callback that lands only while the screen lives.
PingProbeManager::ReportCallback Landing(PingGUI* gui) {
    // Probes may outlast the screen, so the callback holds a Ref and looks the object up when the
    // report comes, not a bare pointer.
    engine::Ref<PingGUI> self(gui);
    return [self](const std::string& r, const PingStatistics&) {
        if (PingGUI* g = self.get()) g->ResultCallBack(r);
    };
}
}  // namespace

void PingGUI::PingList(int times) {
    // Each host gets its own probe with a time-out of 4 seconds per request; the probes run side
    // by side and report in the order they finish.
    for (const auto& host : hostLists) PingProbeManager::Ping(host, 4, times, Landing(this));
}

void PingGUI::Start() { PingList(pingTime); }

void PingGUI::OnGUI() {
    using engine::GUI;
    using engine::Rect;
    GUI::skin.box.fontSize = 35;
    GUI::skin.textField.fontSize = 32;
    GUI::skin.label.fontSize = 35;
    GUI::skin.button.fontSize = 30;
    const float w = static_cast<float>(engine::Screen::width);
    float y = 0;
    GUI::Label(Rect{0, y, w, 60}, "URL：");
    y += 60;
    GUI::SetNextControlName("customURL");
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
    GUI::SetNextControlName("pingTime");
    const std::string edited = GUI::TextField(Rect{0, y, w, 60}, std::to_string(pingTime));
    // The field is filled from pingTime on each call, so text that is no whole number, such as an
    // emptied field, leaves the old count in place.
    if (std::optional<int> v = WholeNumber(edited)) pingTime = *v;
    y += 60;

    // The reports, each in a box as high as its text.
    std::vector<float> heights;
    // The scroll view needs the full content height before any box is drawn, so the heights are
    // measured in a first pass and reused in the second.
    float total = 0;
    for (const auto& text : resultString) {
        heights.push_back(GUI::skin.box.CalcHeight(text, w));
        total += heights.back();
    }
    // The rows above take 300 units, so a screen 1080 high leaves 780 for the reports; a screen
    // lower than 300 gives 0, not a negative height.
    const float viewH = std::max(0.0f, static_cast<float>(engine::Screen::height) - y);
    pos = GUI::BeginScrollView(Rect{0, y, w, viewH}, pos, Rect{0, 0, w, total});
    float top = 0;
    for (size_t i = 0; i < resultString.size(); ++i) {
        GUI::Box(Rect{0, top, w, heights[i]}, resultString[i]);
        top += heights[i];
    }
    GUI::EndScrollView();
}
