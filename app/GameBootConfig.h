#pragma once
// The boot-configuration record, kept as JSON: the built-in text resource
// "GameBootConfig" and its copy in the persistent folder
// ("<persistent>/Configs/GameBootConfig.txt"), which stays in use while its
// buildTime equals the built-in one. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/ScriptValues.h"

// Marker attributes read only by editor tools.
struct ShowGUINameAttribute {
    std::string name;
    explicit ShowGUINameAttribute(std::string n) : name(std::move(n)) {}
    const std::string& Name() const { return name; }
};
struct NoShowInEditorAttribute {};
struct ResourcesFieldAttribute {};

class GameBootConfig {
public:
    static constexpr const char* ConfigFileName = "GameBootConfig";
    static constexpr const char* SavePathDir = "Assets/GameCofig/Resources/";

    bool runInBackground = true;  // display name for editor tools: "后台运行"
    std::map<std::string, ClassValue> allAppModuleSetting;  // hidden from editor tools
    int64_t buildTime = 0;

    static std::optional<GameBootConfig> LoadConfig();
    // The built-in text ("" when there is none).
    static std::string ResourcesLoadConfig();
    // Editor: writes the record below SavePathDir.
    static void Save(const GameBootConfig& config);
    static std::string PersistentPath();
};
