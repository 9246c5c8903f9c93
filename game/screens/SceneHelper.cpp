/*
 * Keeps one scene object alive across scene loads and uses it to show or hide the loot display.
 * The display's path is read from the template values and resolved in Awake, so the values must be
 * loaded before Awake runs.
 */
#include "game/screens/SceneHelper.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/UIValues.h"
#include "game/screens/ExcavateLootDisplay.h"

MUSEUM_REGISTER_TYPE(SceneHelper, engine::Behaviour);

// Values that are not an object, or a path that is not a string, are ignored and leave the path
// empty; Awake then skips the lookup.
void SceneHelper::LoadEditorValues(const nlohmann::json& values) {
    if (!values.is_object()) return;
    if (auto it = values.find("m_ExcavateLootDisplay"); it != values.end() && it->is_string())
        m_displayPath = it->get<std::string>();
}

void SceneHelper::Awake() {
    SceneHelper* current = m_Instace.get();
    if (current && current != this) {
        // A later instance returns before looking up the display, so its reference stays empty and
        // its own show and hide calls do nothing.
        engine::GameObject::Destroy(gameObject());
        return;
    }
    m_Instace = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    if (!m_displayPath.empty()) {
        if (engine::Transform* t = engine::ResolvePath(transform(), m_displayPath))
            m_ExcavateLootDisplay = t->gameObject()->GetComponent<ExcavateLootDisplay>();
        if (!m_ExcavateLootDisplay) engine::Debug::LogError("SceneHelper: no loot display at " + m_displayPath);
    }
}

void SceneHelper::Start() { HideExcavateLootDisplaySence(); }

void SceneHelper::ShowExcavateLootDisplaySence() {
    ExcavateLootDisplay* display = m_ExcavateLootDisplay.get();
    if (!display) return;
    // The content is refreshed while the object is still to be activated, so old loot does not
    // appear first.
    display->RefreshPage();
    display->gameObject()->SetActive(true);
}

void SceneHelper::HideExcavateLootDisplaySence() {
    if (ExcavateLootDisplay* display = m_ExcavateLootDisplay.get()) display->gameObject()->SetActive(false);
}
