/*
 * Reads the localisation settings through the resource provider, and the text tables and settings
 * of the editing tools straight from files under SavePathDir. LanguageManager supplies the
 * resource names, so both routes agree on them.
 */
#include "app/LanguageDataUtils.h"

#include <filesystem>

#include "app/DataTable.h"
#include "app/JsonUtils.h"
#include "app/LanguageManager.h"
#include "app/IResourceProvider.h"
#include "app/Upward.h"
#include "app/ResourceIOTool.h"

std::optional<LanguageSettingConfig> LanguageDataUtils::LoadRuntimeConfig() {
    const std::string name = LanguageManager::c_configFileName;
    if (!CallUpward(&IResourceProvider::GetIsExitRes, name)) return std::nullopt;
    std::optional<std::string> text = CallUpward(&IResourceProvider::LoadText, name);
    if (!text || text->empty()) return std::nullopt;
    // The text is already held here, so the reference goes back before parsing and a parse failure
    // cannot keep it.
    CallUpward(&IResourceProvider::DestoryAssetsCounter, name, 1);
    LanguageSettingConfig config;
    if (!JsonUtils::TryFromJson(config, *text)) return std::nullopt;
    return config;
}

std::string LanguageDataUtils::GetLanguageSavePath(engine::SystemLanguage language, const std::string& moduleName) {
    // With a language named English, module "FontData/Font" gives
    // "Assets/Resources/Data/Language/English/LangData_English_FontData_Font.txt".
    return std::string(SavePathDir) + engine::SystemLanguageName(language) + "/" +
           LanguageManager::GetLanguageDataName(language, moduleName) + ".txt";
}

std::shared_ptr<DataTable> LanguageDataUtils::LoadFileData(engine::SystemLanguage language,
                                                           const std::string& moduleName) {
    const std::string path = GetLanguageSavePath(language, moduleName);
    if (!std::filesystem::exists(path)) return nullptr;
    return DataTable::Analysis(ResourceIOTool::ReadStringByFile(path));
}

bool LanguageDataUtils::SaveEditorConfig(const LanguageSettingConfig& config) {
    return ResourceIOTool::WriteStringByFile(std::string(SavePathDir) + "LanguageConfig.txt", JsonUtils::ToJson(config));
}
