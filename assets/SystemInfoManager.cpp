/*
 * Collects device facts into named groups once and prints them as text. GetTxetInfo calls Init,
 * which fills systemInfos through Add on the first call and returns at once afterwards, so values
 * such as the resolution stay as they were then until ResetForTests. The order of the Add calls is
 * the order of the printout.
 */
#include "assets/SystemInfoManager.h"

#include <thread>

#include "engine/Application.h"

std::string DeviceUniqueIdentifierHandle::GetUniqueIdentifier() { return engine::SystemInfo::deviceUniqueIdentifier; }

std::string SystemInfoManager::deviceUniqueIdentifier() { return DeviceUniqueIdentifierHandle::GetUniqueIdentifier(); }

void SystemInfoManager::Add(const std::string& group, const std::string& name, const std::string& content) {
    // A linear search keeps the groups in the order they were first added, which a map keyed by
    // name would not.
    for (auto& [g, list] : systemInfos)
        if (g == group) {
            list.push_back({group, name, content});
            return;
        }
    systemInfos.push_back({group, {{group, name, content}}});
}

void SystemInfoManager::Init() {
    if (isInit) return;
    isInit = true;
    systemInfos.clear();
    using engine::Screen;
    using engine::SystemInfo;
    Add(Device, "UniqueIdentifier", deviceUniqueIdentifier());
    Add(Device, "DeviceName", SystemInfo::deviceName);
    Add(Device, "DeviceModel", SystemInfo::deviceModel);
    Add(Device, "OperatingSystem", SystemInfo::operatingSystem);
    Add(Device, "SystemLanguage", engine::Application::systemLanguage);
    Add(Device, "Memory", std::to_string(SystemInfo::systemMemorySize) + "MB");
    Add(Device, "Network", "ReachableViaLocalAreaNetwork");
    Add(Display, "Resolution", std::to_string(Screen::width) + " x " + std::to_string(Screen::height));
    // The cast drops the fraction: 96.9 is shown as 96.
    Add(Display, "DPI", std::to_string(static_cast<int>(Screen::dpi)));
    // Equal sides count as portrait, since the width must be strictly larger.
    Add(Display, "ScreenOrientation", Screen::width > Screen::height ? "LandscapeLeft" : "Portrait");
    Add(Display, "ScreenTimeout", std::to_string(Screen::sleepTimeout));
    Add(CPU, "ProcessorType", "headless");
    Add(CPU, "ProcessorFrequency", "0MHz");
    // hardware_concurrency may answer 0 when the count is unknown; the table then shows 1.
    Add(CPU, "ProcessorCount", std::to_string(std::max(1u, std::thread::hardware_concurrency())));
    Add(GPU, "GraphicsDeviceName", "Null Device");
    Add(GPU, "DeviceType", "Null");
    Add(GPU, "GraphicsMemorySize", "0MB");
    Add(GPU, "GraphicsDeviceVersion", "NULL 1.0 [1.0]");
}

std::string SystemInfoManager::GetTxetInfo(bool isHaveColor) {
    Init();
    std::string out;
    for (size_t g = 0; g < systemInfos.size(); ++g) {
        const auto& [group, list] = systemInfos[g];
        out += group + "\n";
        for (size_t i = 0; i < list.size(); ++i) {
            out += "\t";
            out += isHaveColor ? list[i].name + "\t<color=green>" + list[i].content + "</color>" : list[i].ToString();
            // Line breaks go between items and between groups only, so the text ends without one.
            if (i + 1 < list.size()) out += "\n";
        }
        if (g + 1 < systemInfos.size()) out += "\n";
    }
    return out;
}
