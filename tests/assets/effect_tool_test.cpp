/*
 * Builds small object trees from JSON and checks that EffectTool_Stop plays a particle system
 * while its object is active and stops it when the object is disabled. The component drives either
 * the system named in its values or, with no name given, the first one found below it. The tests
 * only switch the object on and off and then read isPlaying.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "assets/EffectTool_Stop.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"

namespace {

engine::GameObject* Build(const char* json) {
    return engine::GameObject::CreateFromDescription(nlohmann::json::parse(json));
}

engine::ParticleSystem* Particles(engine::GameObject* root, const char* path) {
    // The path is relative to the root, with slashes between levels. It must exist, because the
    // result of Find is used unchecked.
    return root->transform()->Find(path)->GetComponent<engine::ParticleSystem>();
}

TEST(EffectToolStop, PlaysWithItsObjectAndStopsWhenDisabled) {
    engine::GameObject* go = Build(R"({
        "name": "Hit",
        "components": [{"type": "EffectTool_Stop"}],
        "children": [{"name": "Fx", "components": [{"type": "ParticleSystem"}],
                      "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem"}]}]}]
    })");
    auto* tool = go->GetComponent<EffectTool_Stop>();
    ASSERT_NE(tool, nullptr);
    engine::ParticleSystem* fx = Particles(go, "Fx");
    engine::ParticleSystem* sparks = Particles(go, "Fx/Sparks");
    EXPECT_EQ(tool->particle.get(), fx);  // the first one found
    EXPECT_TRUE(fx->isPlaying());
    // The tool holds Fx only; Sparks follows because it is a child of Fx.
    EXPECT_TRUE(sparks->isPlaying());

    go->SetActive(false);
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_FALSE(sparks->isPlaying());

    go->SetActive(true);
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_TRUE(sparks->isPlaying());
}

TEST(EffectToolStop, NamedParticleIsTheOneDriven) {
    engine::GameObject* go = Build(R"({
        "name": "Hit",
        "components": [{"type": "EffectTool_Stop", "values": {"particle": "B"}}],
        "children": [{"name": "A", "components": [{"type": "ParticleSystem"}]},
                     {"name": "B", "components": [{"type": "ParticleSystem"}]}]
    })");
    // A stays silent, which shows that a particle system here does not start by itself and that
    // naming B replaces the search for the first one.
    EXPECT_FALSE(Particles(go, "A")->isPlaying());
    EXPECT_TRUE(Particles(go, "B")->isPlaying());
}

TEST(EffectToolStop, WithoutParticleSystemEnableAndDisableDoNothing) {
    engine::GameObject* go = Build(R"({"name": "Empty", "components": [{"type": "EffectTool_Stop"}]})");
    auto* tool = go->GetComponent<EffectTool_Stop>();
    EXPECT_FALSE(tool->particle);
    go->SetActive(false);
    go->SetActive(true);
    // A direct call must also cope with the empty reference.
    tool->StopParticle();
}

}  // namespace
