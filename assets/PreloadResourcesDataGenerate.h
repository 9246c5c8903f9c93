#pragma once
// A row of the table "PreloadResourcesData": a logical resource name to warm
// the cache with (or to pool scene objects of), its kind and whether it is
// preloaded. Main thread only.

#include <string>

#include "app/DataGenerateBase.h"

enum class ReloadResType {
    SceneObject = 0,
    Sprite = 1,
    Texture2D = 2,
    RenderTexture = 3,
    AudioClip = 4,
    Material = 5,
    Shader = 6,
    TextAsset = 7,
};

// The engine type's full name a value stands for.
const char* ReloadResTypeFullName(ReloadResType type);

class PreloadResourcesDataGenerate : public DataGenerateBase {
public:
    static constexpr const char* c_tableName = "PreloadResourcesData";

    std::string m_key;
    int32_t m_instantiateNum = 0;
    std::string m_description;
    bool m_createInstanceActive = false;
    ReloadResType m_ResType = ReloadResType::SceneObject;
    bool m_UseLoad = true;

    void LoadData(const std::string& key) override;
    void LoadData(const DataTable& table, const std::string& key) override;

private:
    void Fill(const SingleData& row, const std::string& key);
};
