#pragma once
// Holds the 3D loot display of a ten-relic excavation and shows or hides
// it. A component on a scene object that survives scene loads; the first
// instance is the singleton, a later one destroys its own object.
//
// Template values: "m_ExcavateLootDisplay" (path from this object to the
// display's object). Main thread only.

#include <string>

#include "engine/Object.h"

class ExcavateLootDisplay;

class SceneHelper : public engine::Behaviour {
public:
    engine::Ref<ExcavateLootDisplay> m_ExcavateLootDisplay;

    // The singleton, or null when no scene holds one.
    static SceneHelper* Instance() { return m_Instace.get(); }

    // Refreshes the display's page, then shows it.
    void ShowExcavateLootDisplaySence();
    void HideExcavateLootDisplaySence();

    void Awake() override;
    void Start() override;
    void LoadEditorValues(const nlohmann::json& values) override;

private:
    static inline engine::Ref<SceneHelper> m_Instace;
    std::string m_displayPath;
};
