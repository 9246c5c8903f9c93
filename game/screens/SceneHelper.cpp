#include "game/screens/SceneHelper.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "game/screens/ExcavateLootDisplay.h"

MUSEUM_REGISTER_TYPE(SceneHelper, engine::Behaviour);

void SceneHelper::LoadEditorValues(const nlohmann::json& values) {
    auto it = values.find("m_ExcavateLootDisplay");
    if (it == values.end()) return;
    if (!it->is_string()) throw std::runtime_error("m_ExcavateLootDisplay must be a child path");
    m_displayPath = it->get<std::string>();
}

void SceneHelper::Awake() {
    SceneHelper* current = m_Instace.get();
    if (current && current != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    m_Instace = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    if (!m_displayPath.empty()) {
        engine::Transform* t = transform()->Find(m_displayPath);
        m_ExcavateLootDisplay = t ? t->GetComponent<ExcavateLootDisplay>() : nullptr;
        if (!m_ExcavateLootDisplay) engine::Debug::LogWarning("SceneHelper: no loot display at " + m_displayPath);
    }
}

void SceneHelper::Start() { HideExcavateLootDisplaySence(); }

void SceneHelper::ShowExcavateLootDisplaySence() {
    ExcavateLootDisplay* display = m_ExcavateLootDisplay.get();
    if (!display) return;
    display->RefreshPage();
    display->gameObject()->SetActive(true);
}

void SceneHelper::HideExcavateLootDisplaySence() {
    if (ExcavateLootDisplay* display = m_ExcavateLootDisplay.get()) display->gameObject()->SetActive(false);
}
