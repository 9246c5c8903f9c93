/*
 * Loads one widget template from the test fixtures, instantiates it and checks that the values in
 * the file reach the fields of the live components. Links between components are compared as
 * pointers with objects looked up by path in the clone, so a reference that resolved to some other
 * object would fail. The paths and expected values mirror the fixture, and the two have to change
 * together.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Toggle.h"
#include "support/SourceTree.h"

using namespace uitest;
using engine::GameObject;

namespace {

template <class T>
T* Get(GameObject* root, const char* path) {
    // Paths are relative to root and leave out its own name, as in "Tabs/Tab/Mark"; an unknown
    // path gives null.
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

TEST_F(UiTest, EveryWidgetAndItsFieldsComeFromATemplateFile) {
    // The resource path is global. It is put back right after the load and before the assertion,
    // because a failed ASSERT_TRUE returns at once and would leave later tests reading from the
    // fixtures.
    const std::string saved = engine::Application::builtinResourcesPath;
    engine::Application::builtinResourcesPath = testsupport::SourcePath("tests/engine/ui/fixtures");
    auto blueprint = engine::Resources::Load<engine::Template>("ui/AllWidgets");
    engine::Application::builtinResourcesPath = saved;
    ASSERT_TRUE(blueprint);
    GameObject* root = engine::Instantiate(blueprint.get());
    EXPECT_EQ(root->name(), "AllWidgets(Clone)");

    auto* canvas = root->GetComponent<engine::Canvas>();
    EXPECT_EQ(canvas->sortingOrder(), 3);
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_FLOAT_EQ(root->GetComponent<engine::CanvasScaler>()->m_matchWidthOrHeight, 1);
    EXPECT_FLOAT_EQ(root->GetComponent<engine::CanvasGroup>()->alpha(), 0.5f);

    auto* icon = Get<engine::Image>(root, "Icon");
    EXPECT_EQ(icon->sprite(), "icon_gold");
    EXPECT_EQ(icon->color(), (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(icon->type(), engine::ImageType::Filled);
    EXPECT_FLOAT_EQ(icon->fillAmount(), 0.25f);
    EXPECT_FALSE(icon->raycastTarget());
    auto* iconRect = dynamic_cast<engine::RectTransform*>(icon->transform());
    EXPECT_EQ(iconRect->pivot(), (engine::Vector2{0, 1}));
    EXPECT_EQ(iconRect->anchoredPosition(), (engine::Vector2{10, -10}));

    EXPECT_EQ(Get<engine::RawImage>(root, "Preview")->uvRect(), (engine::Rect{0, 0, 0.5f, 0.5f}));
    auto* label = Get<engine::Text>(root, "Label");
    // The multi-byte characters have to come through loading unchanged, not just the ASCII digits.
    EXPECT_EQ(label->plainText(), "金币 100");
    EXPECT_EQ(label->alignment(), engine::TextAnchor::MiddleRight);
    EXPECT_EQ(label->m_fontStyle, engine::FontStyle::Bold);

    auto* ok = Get<engine::Button>(root, "Ok");
    EXPECT_EQ(ok->transition(), engine::Transition::SpriteSwap);
    EXPECT_EQ(ok->m_spriteState.m_pressedSprite, "btn_down");
    EXPECT_EQ(ok->m_colors.m_pressedColor, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    // The button's target graphic is the Image on its own object, so both sides must be the same
    // instance inside the clone.
    EXPECT_EQ(ok->targetGraphic(), Get<engine::Image>(root, "Ok"));

    auto* tab = Get<engine::Toggle>(root, "Tabs/Tab");
    EXPECT_EQ(tab->group(), Get<engine::ToggleGroup>(root, "Tabs"));
    EXPECT_EQ(tab->graphic(), Get<engine::Image>(root, "Tabs/Tab/Mark"));
    EXPECT_TRUE(tab->group()->allowSwitchOff());

    auto* volume = Get<engine::Slider>(root, "Volume");
    EXPECT_FLOAT_EQ(volume->value(), 40);
    // 40 normalised to 0.4 fits a range such as 0 to 100: (40 - 0) / (100 - 0).
    EXPECT_FLOAT_EQ(volume->normalizedValue(), 0.4f);

    auto* name = Get<engine::InputField>(root, "Name");
    EXPECT_EQ(name->text(), "abc");
    EXPECT_EQ(name->contentType(), engine::ContentType::Alphanumeric);
    EXPECT_EQ(name->textComponent(), Get<engine::Text>(root, "Name/Text"));
    // The hint's object is still found by its path; it is the Text component on it that is off
    // while the field holds "abc".
    EXPECT_FALSE(Get<engine::Text>(root, "Name/Hint")->enabled());

    auto* list = Get<engine::ScrollRect>(root, "List");
    EXPECT_TRUE(list->inertia());
    EXPECT_EQ(list->movementType(), engine::MovementType::Clamped);
    // The cast gives both sides the type Transform*, so the comparison is one of identity between
    // the content link and the node found by path.
    EXPECT_EQ(static_cast<engine::Transform*>(list->content()), root->transform()->Find("List/Content"));

    auto* sprite = Get<engine::SpriteRenderer>(root, "World");
    EXPECT_EQ(sprite->sprite(), "glow");
    EXPECT_TRUE(sprite->m_flipX);
    EXPECT_EQ(Get<engine::TextMesh>(root, "World")->text(), "+5");
    auto* camera = Get<engine::Camera>(root, "PreviewCamera");
    EXPECT_TRUE(camera->m_orthographic);
    EXPECT_EQ(camera->m_clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->m_targetTexture, "ModelPreview");
    EXPECT_EQ(engine::Camera::main(), camera);
}

}  // namespace
