/*
 * Holds process-wide settings in static fields that LoadSettings overwrites from a JSON file. Keys
 * are read one at a time, and one that is missing or has the wrong type is skipped, leaving the
 * earlier value. Folder paths are joined from the root on each call, so a new root affects later
 * calls but not strings already handed out. The path functions neither create nor check the
 * folders.
 */
#include "engine/Application.h"

#include <cmath>
#include <limits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace {
// A relative default, so until SetRoot is called the folders depend on the process's working
// directory.
std::string s_root = "museum-data";
}

// These names are also the spellings LoadSettings accepts for "platform", so changing one changes
// which settings files match.
const char* RuntimePlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::OSXEditor: return "OSXEditor";
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    }
    // Reached only for a value outside the listed enumerators.
    return "LinuxPlayer";
}

bool Application::isEditor() {
    return platform == RuntimePlatform::LinuxEditor || platform == RuntimePlatform::WindowsEditor ||
           platform == RuntimePlatform::OSXEditor;
}

bool Application::isMobilePlatform() {
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

void Application::SetRoot(const std::string& root) { s_root = root; }
const std::string& Application::root() { return s_root; }
std::string Application::dataPath() { return s_root + "/data"; }
std::string Application::persistentDataPath() { return s_root + "/persistent"; }
std::string Application::streamingAssetsPath() { return s_root + "/streaming"; }
std::string Application::temporaryCachePath() { return s_root + "/cache"; }
// A configured path is returned as it stands, not placed under the root.
std::string Application::sharedStoragePath() {
    return s_sharedStoragePath.empty() ? s_root + "/shared" : s_sharedStoragePath;
}

bool Application::LoadSettings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("engine settings " + path + ": cannot be opened");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The last argument turns parse exceptions off. Malformed text gives a discarded value, which
    // is not an object, so it ends in the same error as a file holding, say, an array.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!j.is_object()) {
        Debug::LogError("engine settings " + path + ": not a JSON object");
        return false;
    }
    auto str = [&](const char* key, std::string& out) {
        if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
    };
    if (j.contains("platform") && j["platform"].is_string()) {
        std::string p = j["platform"].get<std::string>();
        // The match is exact, including letter case: "android" matches nothing and leaves the
        // platform as it was.
        for (auto cand : {RuntimePlatform::LinuxPlayer, RuntimePlatform::LinuxEditor, RuntimePlatform::WindowsEditor,
                          RuntimePlatform::OSXEditor, RuntimePlatform::Android, RuntimePlatform::IPhonePlayer})
            if (p == RuntimePlatformName(cand)) platform = cand;
    }
    str("version", version);
    str("productName", productName);
    str("companyName", companyName);
    str("systemLanguage", systemLanguage);
    if (j.contains("root") && j["root"].is_string()) SetRoot(j["root"].get<std::string>());
    str("deviceUniqueIdentifier", SystemInfo::deviceUniqueIdentifier);
    str("deviceModel", SystemInfo::deviceModel);
    str("sharedStoragePath", s_sharedStoragePath);
    if (j.contains("screen") && j["screen"].is_object()) {
        const auto& s = j["screen"];
        if (s.contains("width") && s["width"].is_number_integer()) Screen::width = s["width"].get<int>();
        if (s.contains("height") && s["height"].is_number_integer()) Screen::height = s["height"].get<int>();
        // The range is checked as a double before narrowing: 1e39 is beyond the largest float,
        // about 3.4e38, so it is ignored.
        if (s.contains("dpi") && s["dpi"].is_number() &&
            std::abs(s["dpi"].get<double>()) <= std::numeric_limits<float>::max())
            Screen::dpi = s["dpi"].get<float>();
        // Any "screen" object resets the safe area to the full screen, even one that gives only a
        // dpi. A width of 720 alone, with the height still 1920, yields 0, 0, 720, 1920.
        Screen::safeArea = Rect{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    }
    return true;
}

}  // namespace engine
