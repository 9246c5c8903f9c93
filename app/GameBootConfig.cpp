/*
 * Chooses which boot configuration to use and keeps the persistent copy in step with the built-in
 * one. LoadConfig reads the built-in text first, and in the editor parses just that. Elsewhere it
 * compares buildTime in both records and rewrites the persistent file when they differ. Parse
 * turns empty or unusable text into nullopt, which drives these choices.
 */
#include "app/GameBootConfig.h"

#include <filesystem>

#include "app/JsonUtils.h"
#include "app/ResourceIOTool.h"
#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(BaseValue, void);
MUSEUM_REGISTER_FIELDS(BaseValue, name, typeName, isGeneric, value);
MUSEUM_REGISTER_TYPE(ClassValue, void);
MUSEUM_REGISTER_FIELDS(ClassValue, ScriptName, fieldValues, propertyValues, isDeclaredOnly);
MUSEUM_REGISTER_TYPE(GameBootConfig, void);
MUSEUM_REGISTER_FIELDS(GameBootConfig, runInBackground, allAppModuleSetting, buildTime);

namespace {
std::optional<GameBootConfig> Parse(const std::string& text) {
    GameBootConfig config;
    if (text.empty() || !JsonUtils::TryFromJson(config, text)) return std::nullopt;
    return config;
}
}  // namespace

std::string GameBootConfig::PersistentPath() {
    return engine::Application::persistentDataPath() + "/Configs/" + ConfigFileName + ".txt";
}

std::string GameBootConfig::ResourcesLoadConfig() {
    return ResourceIOTool::ReadStringByResource(std::string(ConfigFileName) + ".txt");
}

std::optional<GameBootConfig> GameBootConfig::LoadConfig() {
    const std::string builtin = ResourcesLoadConfig();
    if (engine::Application::isEditor()) return Parse(builtin);
    const std::string path = PersistentPath();
    if (std::filesystem::exists(path)) {
        // An unreadable file becomes "" and so parses to nullopt, which is handled like a damaged
        // copy: the built-in text replaces it.
        std::optional<GameBootConfig> stored = Parse(engine::ReadWholeFile(path).value_or(""));
        std::optional<GameBootConfig> shipped = Parse(builtin);
        // Only equality counts, not which is newer: stored 7 against shipped 5 is replaced just as
        // stored 5 against shipped 7 is.
        if (stored && shipped && stored->buildTime == shipped->buildTime) return stored;
        if (!shipped) return stored;  // nothing to replace it with
        engine::Debug::Log("GameBootConfig覆盖写入：" + std::to_string(shipped->buildTime));
        engine::WriteFileAtomic(path, builtin);
        // The result comes from the text already in memory, so it does not depend on the write
        // above.
        return shipped;
    }
    // Reached when no persistent copy exists yet; with no built-in text either, nothing is
    // written.
    if (builtin.empty()) return std::nullopt;
    engine::Debug::Log("GameBootConfig写入沙盒");
    engine::WriteFileAtomic(path, builtin);
    return Parse(builtin);
}

void GameBootConfig::Save(const GameBootConfig& config) {
    engine::WriteFileAtomic(std::string(SavePathDir) + ConfigFileName + ".txt", JsonUtils::ToJson(config));
}
