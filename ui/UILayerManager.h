#pragma once
// Parents each window under the layer object of its type, on the UI camera
// entry its camera key names (the first entry by default).
//
// Template values: "UICameraList": [{"m_key", "m_root", "m_camera",
// "m_GameUILayerParent", "m_FixedLayerParent", "m_NormalLayerParent",
// "m_TopbarLayerParent", "m_UpperParent", "m_PopUpLayerParent"}], the last
// eight being paths from the object that carries this component.
// Main thread only.

#include <string>
#include <vector>

#include "engine/Object.h"

class UIWindowBase;

struct UICameraData {
    std::string m_key;
    engine::Ref<engine::GameObject> m_root;
    engine::Ref<engine::GameObject> m_camera;
    engine::Ref<engine::Transform> m_GameUILayerParent;
    engine::Ref<engine::Transform> m_FixedLayerParent;
    engine::Ref<engine::Transform> m_NormalLayerParent;
    engine::Ref<engine::Transform> m_TopbarLayerParent;
    engine::Ref<engine::Transform> m_UpperParent;
    engine::Ref<engine::Transform> m_PopUpLayerParent;
};

class UILayerManager : public engine::Behaviour {
public:
    std::vector<UICameraData> UICameraList;

    // The entry of that key; an empty key gives the first entry. Throws when
    // the list is empty or no entry has the key.
    UICameraData GetUICameraDataByKey(const std::string& key);
    // Parents the window under its layer and stretches it over the layer.
    void SetLayer(UIWindowBase* ui, const std::string& cameraKey = {});

    void LoadEditorValues(const nlohmann::json& values) override;
    // Resolves the paths and logs every missing reference.
    void Awake() override;

private:
    std::vector<std::vector<std::string>> m_paths;  // per entry: root, camera, six parents
};
