#pragma once
// Holds the 3D display of a ten-relic excavation and shows or hides it. A
// component on a scene object that survives scene loads; a second instance
// destroys its own object. Main thread only.
//
// Template values: "m_ExcavateLootDisplay": the path (from this object) of
// the object carrying the ExcavateLootDisplay.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Object.h"

class ExcavateLootDisplay;

class SceneHelper : public engine::Behaviour {
public:
    static inline engine::Ref<SceneHelper> m_Instace;
    engine::Ref<ExcavateLootDisplay> m_ExcavateLootDisplay;

    // The instance, or null when no scene holds one.
    static SceneHelper* Instance() { return m_Instace.get(); }

    // Refreshes the display's page, then shows it.
    void ShowExcavateLootDisplaySence();
    void HideExcavateLootDisplaySence();

    void LoadEditorValues(const nlohmann::json& values) override;
    void Awake() override;
    void Start() override;

private:
    std::string m_displayPath;
};
