#pragma once
// The 3D display under the ten-relic page: one particle effect per display
// slot (0 to 9), active under a purple or golden relic, with the rarity's
// start colour, lifetime and speed. Shown and hidden by SceneHelper.
//
// Template values: "ItemEffectList": the paths (from this object) of the
// slots' particle systems, in slot order. Main thread only.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Object.h"
#include "engine/ParticleSystem.h"

class ExcavateLootDisplay : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> ItemEffectList;

    // Sets the effects from the last excavation's loot list: slot i from loot
    // entry i. A slot without an entry, or whose relic is not in the table,
    // stays inactive.
    virtual void RefreshPage();
    // Sets the sprite of the object's sprite renderer; with a mask text (an
    // HTML colour, "#RRGGBB[AA]") also a new "Custom/SpriteTransparent"
    // material whose "_Color" is that colour.
    static void SetSpriteRender(engine::GameObject* obj, const std::string& spriteName, const std::string& mask = {});

    void LoadEditorValues(const nlohmann::json& values) override;
    void Awake() override;

private:
    std::vector<std::string> m_effectPaths;
};
