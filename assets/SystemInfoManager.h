#pragma once
// The device's unique identifier and a grouped, printable table of device
// facts (built on first request). Main thread only.

#include <map>
#include <string>
#include <utility>
#include <vector>

struct SystemInfoData {
    std::string type;
    std::string name;
    std::string content;
    std::string ToString() const { return name + "\t" + content; }
};

class DeviceUniqueIdentifierHandle {
public:
    static std::string GetUniqueIdentifier();
};

class SystemInfoManager {
public:
    static constexpr const char* Device = "Device";
    static constexpr const char* Display = "Display";
    static constexpr const char* CPU = "CPU";
    static constexpr const char* GPU = "GPU";

    static std::string deviceUniqueIdentifier();
    static void Init();
    static std::string GetTxetInfo(bool isHaveColor);

    // Groups in insertion order.
    static inline std::vector<std::pair<std::string, std::vector<SystemInfoData>>> systemInfos;
    static inline bool isInit = false;

    static void ResetForTests() {
        systemInfos.clear();
        isInit = false;
    }

private:
    static void Add(const std::string& group, const std::string& name, const std::string& content);
};
