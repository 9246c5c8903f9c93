/*
 * Turns configured layer paths into live transforms and puts windows under them. LoadEditorValues
 * fills two parallel lists, the camera entries and their paths; Awake joins them by index and then
 * drops the paths. The values therefore have to be loaded before Awake, and SetLayer needs both to
 * have run. An object that cannot be resolved is only logged, while a camera key without an entry
 * throws when a window asks for it.
 */
#include "ui/UILayerManager.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIValues.h"
#include "ui/UIWindowBase.h"

namespace {
// The order is a contract with Awake, which reads the paths by index 0 to 7; swapping two keys
// would put windows under the wrong layer.
const char* const kPathKeys[] = {"m_root",           "m_camera",          "m_GameUILayerParent", "m_FixedLayerParent",
                                 "m_NormalLayerParent", "m_TopbarLayerParent", "m_UpperParent",      "m_PopUpLayerParent"};
}

void UILayerManager::LoadEditorValues(const nlohmann::json& values) {
    if (!values.is_object()) return;
    auto it = values.find("UICameraList");
    if (it == values.end() || !it->is_array()) return;
    // Reached only with a proper array, so unusable values leave the present lists untouched.
    UICameraList.clear();
    m_paths.clear();
    for (const auto& entry : *it) {
        UICameraData data;
        std::vector<std::string> paths;
        if (entry.is_object()) {
            data.m_key = entry.value("m_key", std::string());
            for (const char* k : kPathKeys) paths.push_back(entry.value(k, std::string()));
        } else {
            // A malformed entry still takes its place with eight empty paths, which keeps both
            // lists in step and lets Awake index the paths and log the entry.
            paths.resize(std::size(kPathKeys));
        }
        UICameraList.push_back(std::move(data));
        m_paths.push_back(std::move(paths));
    }
}

void UILayerManager::Awake() {
    for (size_t i = 0; i < UICameraList.size() && i < m_paths.size(); ++i) {
        UICameraData& d = UICameraList[i];
        auto resolve = [&](size_t k) -> engine::Transform* {
            const std::string& p = m_paths[i][k];
            return p.empty() ? nullptr : engine::ResolvePath(transform(), p);
        };
        // Root and camera keep an earlier value when their path yields nothing, whereas the six
        // parents are overwritten even with null.
        if (auto* t = resolve(0)) d.m_root = t->gameObject();
        if (auto* t = resolve(1)) d.m_camera = t->gameObject();
        d.m_GameUILayerParent = resolve(2);
        d.m_FixedLayerParent = resolve(3);
        d.m_NormalLayerParent = resolve(4);
        d.m_TopbarLayerParent = resolve(5);
        d.m_UpperParent = resolve(6);
        d.m_PopUpLayerParent = resolve(7);
    }
    // The paths are used up here; another Awake would resolve nothing and only repeat the checks
    // below.
    m_paths.clear();
    for (size_t i = 0; i < UICameraList.size(); ++i) {
        const UICameraData& d = UICameraList[i];
        const std::string tail = d.m_key + " index : " + std::to_string(i);
        if (!d.m_root) engine::Debug::LogError("UILayerManager :Root is null!  key : " + tail);
        if (!d.m_camera) engine::Debug::LogError("UILayerManager :Camera is null!  key : " + tail);
        if (!d.m_GameUILayerParent) engine::Debug::LogError("UILayerManager :GameUILayerParent is null! key : " + tail);
        if (!d.m_FixedLayerParent) engine::Debug::LogError("UILayerManager :FixedLayerParent is null! key : " + tail);
        if (!d.m_NormalLayerParent) engine::Debug::LogError("UILayerManager :NormalLayerParent is null! key : " + tail);
        if (!d.m_TopbarLayerParent) engine::Debug::LogError("UILayerManager :TopbarLayerParent is null! key : " + tail);
        if (!d.m_UpperParent) engine::Debug::LogError("UILayerManager :m_UpperParent is null! key : " + tail);
        if (!d.m_PopUpLayerParent) engine::Debug::LogError("UILayerManager :popUpLayerParent is null! key : " + tail);
    }
}

// Returns a copy, so changes to it do not reach the list. With duplicate keys the first entry
// wins.
UICameraData UILayerManager::GetUICameraDataByKey(const std::string& key) {
    if (key.empty()) {
        if (UICameraList.empty()) throw std::runtime_error("UICameraList is null ! " + key);
        return UICameraList.front();
    }
    for (const auto& d : UICameraList)
        if (d.m_key == key) return d;
    throw std::runtime_error("Dont Find UILayerData by " + key);
}

void UILayerManager::SetLayer(UIWindowBase* ui, const std::string& cameraKey) {
    // The argument goes before the window's own key, and if both are empty the first entry is
    // used. A failed lookup throws before the window is touched.
    const UICameraData data = GetUICameraDataByKey(cameraKey.empty() ? ui->cameraKey : cameraKey);
    engine::Transform* parent = nullptr;
    bool known = true;
    switch (ui->m_UIType) {
        case UIType::GameUI: parent = data.m_GameUILayerParent.get(); break;
        case UIType::Fixed: parent = data.m_FixedLayerParent.get(); break;
        case UIType::Normal: parent = data.m_NormalLayerParent.get(); break;
        case UIType::TopBar: parent = data.m_TopbarLayerParent.get(); break;
        case UIType::Upper: parent = data.m_UpperParent.get(); break;
        case UIType::PopUp: parent = data.m_PopUpLayerParent.get(); break;
        default: known = false; break;
    }
    engine::Transform* t = ui->transform();
    // With an unknown type or a missing layer object the window stays under its present parent,
    // but the layout below is still applied.
    if (known && parent) t->SetParent(parent, true);
    // Set after the reparenting, so whatever the move did to the local scale is undone.
    t->SetLocalScale(engine::Vector3::one());
    auto* rt = dynamic_cast<engine::RectTransform*>(t);
    if (rt) rt->SetSizeDelta({0, 0});
    if (ui->m_UIType != UIType::GameUI) {
        if (rt) {
            // Anchors at opposite corners with a zero size delta make the window exactly as large
            // as its layer.
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({1, 1});
            rt->SetSizeDelta({0, 0});
            rt->SetAnchoredPosition3D({0, 0, ui->m_PosZ});
        }
        t->SetLocalPosition({0, 0, ui->m_PosZ});
        t->SetAsLastSibling();
    } else {
        // Game UI keeps its own anchors and x, y; only its depth is reset, and its place among its
        // siblings is not changed here.
        engine::Vector3 p = t->localPosition();
        t->SetLocalPosition({p.x, p.y, 0});
    }
}

MUSEUM_REGISTER_TYPE(UILayerManager, engine::Behaviour);
