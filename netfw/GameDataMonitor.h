#pragma once
// A table of named values published for developer inspection. Main thread.

#include <any>
#include <map>
#include <string>

struct GameMonitorData {
    std::string key;
    std::string description;
    std::any showValue;
};

class GameDataMonitor {
public:
    static inline std::map<std::string, GameMonitorData> GameData;

    // Replaces any earlier entry of the key.
    static void PushData(const std::string& key, std::any obj, const std::string& description) {
        GameData[key] = GameMonitorData{key, description, std::move(obj)};
    }
    static void RemoveData(const std::string& key) { GameData.erase(key); }
};
