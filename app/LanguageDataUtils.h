#pragma once
// Loading of the localisation settings, and the editing tools' file paths of
// the text tables. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/LanguageSettingConfig.h"

class DataTable;

class LanguageDataUtils {
public:
    static constexpr const char* SavePathDir = "Assets/Resources/Data/Language/";

    // The settings resource "LanguageConfig" when the resources manifest
    // knows it and it parses; its reference is given back at once.
    static std::optional<LanguageSettingConfig> LoadRuntimeConfig();

    static std::string GetLanguageSavePath(engine::SystemLanguage language, const std::string& moduleName);
    // The table file at that path; none when it is missing.
    static std::shared_ptr<DataTable> LoadFileData(engine::SystemLanguage language, const std::string& moduleName);
    static bool SaveEditorConfig(const LanguageSettingConfig& config);
};
