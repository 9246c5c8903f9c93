/*
 * Turns one row of the preload table into typed fields and maps each resource kind to an engine
 * type name. Both LoadData forms look the row up by key and pass it to Fill; they differ only in
 * where the table comes from.
 */
#include "assets/PreloadResourcesDataGenerate.h"

#include "app/DataManager.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(PreloadResourcesDataGenerate, DataGenerateBase);
// Names and numbers repeat the ReloadResType enum: a new kind needs an entry here and a case in
// ReloadResTypeFullName too.
MUSEUM_REGISTER_ENUM(ReloadResType, {{"SceneObject", 0},
                                     {"Sprite", 1},
                                     {"Texture2D", 2},
                                     {"RenderTexture", 3},
                                     {"AudioClip", 4},
                                     {"Material", 5},
                                     {"Shader", 6},
                                     {"TextAsset", 7}});

const char* ReloadResTypeFullName(ReloadResType type) {
    switch (type) {
        case ReloadResType::SceneObject: return "engine::GameObject";
        case ReloadResType::Sprite: return "engine::Sprite";
        case ReloadResType::Texture2D: return "engine::Texture";
        case ReloadResType::RenderTexture: return "engine::RenderTexture";
        case ReloadResType::AudioClip: return "engine::AudioClip";
        case ReloadResType::Material: return "engine::Material";
        case ReloadResType::Shader: return "engine::Shader";
        case ReloadResType::TextAsset: return "engine::TextAsset";
    }
    // Reached for a number outside the enum, for example 8 cast to ReloadResType.
    return "";
}

void PreloadResourcesDataGenerate::LoadData(const std::string& key) {
    // The local shared_ptr keeps the table alive while Fill reads the row from it.
    std::shared_ptr<DataTable> table = DataManager::GetData(c_tableName);
    Fill(GetRowOrThrow(*table, key), key);
}

void PreloadResourcesDataGenerate::LoadData(const DataTable& table, const std::string& key) {
    Fill(GetRowOrThrow(table, key), key);
}

void PreloadResourcesDataGenerate::Fill(const SingleData& row, const std::string& key) {
    m_key = key;
    m_instantiateNum = row.GetInt("instantiateNum");
    m_description = row.GetString("description").value_or("");
    m_createInstanceActive = row.GetBool("createInstanceActive");
    m_ResType = row.GetEnum<ReloadResType>("ResType");
    m_UseLoad = row.GetBool("UseLoad");
}
