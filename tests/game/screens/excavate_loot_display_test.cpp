/*
 * Reuses one renderer over several calls to check that the sprite name changes each time, while
 * the material changes only when the colour text can be parsed.
 */
#include <gtest/gtest.h>

#include "engine/Material.h"
#include "engine/ui/SpriteRenderer.h"
#include "game/screens/ExcavateLootDisplay.h"

TEST(ExcavateLootDisplay, SetSpriteRenderGivesAMaskMaterialOnlyForAnHtmlColour) {
    auto* renderer = engine::GameObject::Create("Stand")->AddComponent<engine::SpriteRenderer>();
    ExcavateLootDisplay::SetSpriteRender(renderer->gameObject(), "zz_1");
    EXPECT_EQ(renderer->sprite(), "zz_1");
    EXPECT_EQ(renderer->material(), nullptr);

    ExcavateLootDisplay::SetSpriteRender(renderer->gameObject(), "zz_2", "#80402080");
    EXPECT_EQ(renderer->sprite(), "zz_2");
    ASSERT_NE(renderer->material(), nullptr);
    EXPECT_EQ(renderer->material()->shaderName(), "Custom/SpriteTransparent");
    // Each hex pair is a channel over 255: 80 is 128, 40 is 64, 20 is 32, and the final 80 is an
    // alpha of 128.
    EXPECT_EQ(renderer->material()->GetColor("_Color"), (engine::Color{128 / 255.f, 64 / 255.f, 32 / 255.f, 128 / 255.f}));

    ExcavateLootDisplay::SetSpriteRender(renderer->gameObject(), "zz_3", "not a colour");
    EXPECT_EQ(renderer->sprite(), "zz_3");
    EXPECT_EQ(renderer->material()->GetColor("_Color").r, 128 / 255.f);  // the last material stays
    ExcavateLootDisplay::SetSpriteRender(nullptr, "zz_4", "#FFFFFF");  // no object: nothing
}
