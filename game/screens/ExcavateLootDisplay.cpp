/*
 * Drives the particle effects that stand under the ten-relic cards. Child paths are read from the
 * template values, Awake resolves them to particle systems, and RefreshPage then matches those by
 * index with the last loot list. SetSpriteRender is a separate static helper that uses none of
 * this state.
 */
#include "game/screens/ExcavateLootDisplay.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/SpriteRenderer.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"

MUSEUM_REGISTER_TYPE(ExcavateLootDisplay, engine::Behaviour);

void ExcavateLootDisplay::LoadEditorValues(const nlohmann::json& values) {
    auto it = values.find("ItemEffectList");
    // Without the key, the paths stay as they were.
    if (it == values.end()) return;
    if (!it->is_array()) throw std::runtime_error("ItemEffectList must be a list of child paths");
    m_effectPaths.clear();
    for (const auto& p : *it) {
        if (!p.is_string()) throw std::runtime_error("ItemEffectList must be a list of child paths");
        m_effectPaths.push_back(p.get<std::string>());
    }
}

void ExcavateLootDisplay::Awake() {
    // With no paths to resolve, an ItemEffectList filled some other way is kept.
    if (m_effectPaths.empty()) return;
    ItemEffectList.clear();
    for (const std::string& path : m_effectPaths) {
        engine::Transform* t = transform()->Find(path);
        engine::ParticleSystem* p = t ? t->GetComponent<engine::ParticleSystem>() : nullptr;
        if (!p) engine::Debug::LogWarning("ExcavateLootDisplay: no particle system at " + path);
        // A failed lookup is still added, as null, so that later effects keep their slot index.
        ItemEffectList.emplace_back(p);
    }
    m_effectPaths.clear();
}

void ExcavateLootDisplay::RefreshPage() {
    const std::vector<int32_t>& loot = StorageHelper::Relic()->ExcavateLoot();
    for (size_t i = 0; i < ItemEffectList.size(); ++i) {
        engine::ParticleSystem* effect = ItemEffectList[i].get();
        if (!effect) continue;
        // Rarity 0 stands for no entry or no table row, and fails the test below.
        int32_t rare = 0;
        if (i < loot.size()) {
            if (const auto cfg = ConfigHelper::Get<gem_info>(loot[i]))
                rare = cfg->Rare();
            else
                engine::Debug::LogWarning("ExcavateLootDisplay: relic " + std::to_string(loot[i]) + " is not in the table");
        }
        // Only rarities 4 and 5 light up; this also bounds the table lookups below.
        const bool active = rare > 3 && rare <= 5;
        effect->gameObject()->SetActive(active);
        if (!active) continue;
        // The tables are indexed by rarity minus 2, so rarity 4 reads entry 2 and rarity 5 reads
        // entry 3.
        const auto& scale = CommonDefinde::RelicRareParticleScale.at(rare - 2);
        // Taken by reference, so that the assignments below reach the effect itself and not a
        // copy.
        auto& main = effect->main();
        main.startColor = engine::MinMaxGradient(CommonDefinde::RelicRareColor.at(rare - 2), engine::Color::white());
        // Entries 0 and 1 of the row bound the lifetime, entries 2 and 3 the speed.
        main.startLifetime = engine::MinMaxCurve(scale[0], scale[1]);
        main.startSpeed = engine::MinMaxCurve(scale[2], scale[3]);
    }
}

void ExcavateLootDisplay::SetSpriteRender(engine::GameObject* obj, const std::string& spriteName,
                                          const std::string& mask) {
    engine::SpriteRenderer* renderer = obj ? obj->GetComponent<engine::SpriteRenderer>() : nullptr;
    if (!renderer) return;
    renderer->SetSprite(spriteName);
    // The sprite is already set, so a missing or unreadable mask leaves only the material
    // untouched.
    if (mask.empty()) return;
    engine::Color color;
    if (!engine::ParseHtmlColor(mask, color)) {
        engine::Debug::LogWarning("ExcavateLootDisplay: \"" + mask + "\" is not an HTML colour");
        return;
    }
    // A new material for each call keeps this tint from changing other renderers.
    auto material = std::make_shared<engine::Material>("Custom/SpriteTransparent");
    material->SetColor("_Color", color);
    renderer->SetMaterial(std::move(material));
}
