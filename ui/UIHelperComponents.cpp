/*
 * Adjusts template objects when they start and turns a model while it is dragged. The start-up
 * behaviours look up the component they need on their own object, and a missing one ends or
 * redirects the work without an exception. ImageLoadComponent alone carries a resource count
 * through its life, from loading to OnDestroy. LoadEditorValues overwrites a field only if the
 * value has the right type, so defaults survive bad data.
 */
#include "ui/UIHelperComponents.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/ApplicationManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/Application.h"
#include "engine/AssetTypes.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteRenderer.h"
#include "ui/UIHelperTool.h"

// ---- ImageLoadComponent

void ImageLoadComponent::LoadImage() {
    auto* img = GetComponent<engine::Image>();
    if (!img) {
        engine::Debug::LogError(" Dont have Image!!!");
        return;
    }
    // An empty name leaves the sprite set in the template, and no reference is counted.
    if (!iconName.empty()) {
        UIHelperTool::SetImageSprite(img, iconName, false);
        if (img->spriteAsset()) ++m_loads;
    }
    // Set even if the load failed, because OnEnable uses it to decide on another attempt.
    loadImage = img;
}

// Retries when the image was found but has no sprite. Without an Image, loadImage stays null and
// the error from Awake is not logged again.
void ImageLoadComponent::OnEnable() {
    engine::Image* img = loadImage.get();
    if (img && img->spriteAsset()) return;
    if (img) LoadImage();
}

void ImageLoadComponent::OnDestroy() {
    // Every reference this component took goes back under the name it loaded.
    if (m_loads > 0) ResourceManager::DestoryAssetsCounter(iconName, m_loads);
    // The references are returned under the current iconName, so it must not change once a load
    // has been counted. Zeroing the count keeps a second call from returning them twice.
    m_loads = 0;
}

void ImageLoadComponent::LoadEditorValues(const nlohmann::json& values) {
    if (values.is_object() && values.contains("iconName") && values["iconName"].is_string()) iconName = values["iconName"];
}

// ---- FringeFade

void FringeFade::Start() {
    engine::Debug::Log("safeArea==================》" + engine::Screen::safeArea.ToString());
    const bool iphone = engine::Application::platform == engine::RuntimePlatform::IPhonePlayer;
    // Other platforms keep their layout, except in Developing mode, where the padding can be tried
    // out.
    if (!iphone && ApplicationManager::GetAppMode() != AppMode::Developing) return;
    auto* rt = dynamic_cast<engine::RectTransform*>(transform());
    if (!rt) return;
    const float d = static_cast<float>(engine::Screen::width) - engine::Screen::safeArea.width;
    if (d > 0) {
        // Half of the difference goes to each side: a width of 2400 with a safe width of 2200
        // gives d = 200, so offsetMin.x becomes 100 and offsetMax.x becomes -100. The other axis
        // keeps its offsets.
        if (engine::Screen::width >= engine::Screen::height) {
            rt->SetOffsetMin({d / 2, rt->offsetMin().y});
            rt->SetOffsetMax({-d / 2, rt->offsetMax().y});
        } else {
            rt->SetOffsetMin({rt->offsetMin().x, d / 2});
            rt->SetOffsetMax({rt->offsetMax().x, -d / 2});
        }
    }
    engine::Debug::LogWarning(rt->offsetMax().ToString());
}

// ---- AspectRatioFitterHelper

void AspectRatioFitterHelper::Start() {
    const std::string where = "AspectRatioFitterHelper on " + gameObject()->name() + ": ";
    auto* fitter = GetComponent<engine::AspectRatioFitter>();
    if (!fitter) {
        engine::Debug::LogError(where + "no AspectRatioFitter");
        return;
    }
    auto* img = GetComponent<engine::Image>();
    if (!img || !img->spriteAsset()) {
        engine::Debug::LogError(where + (img ? "the Image has no sprite of known size" : "no Image"));
        return;
    }
    const engine::Rect r = img->spriteAsset()->rect();
    if (!(r.height > 0)) {
        engine::Debug::LogError(where + "the sprite " + img->spriteAsset()->name() + " has no height");
        return;
    }
    // A 400 by 200 sprite gives 2.0. The height test above rules out a division by zero.
    fitter->SetAspectRatio(r.width / r.height);
}

// ---- LayerSort

namespace {
void SortRenderers(engine::Transform* t, int order) {
    for (auto* r : t->gameObject()->GetComponents<engine::SpriteRenderer>()) r->m_sortingOrder = order;
    for (engine::Transform* c : t->children()) SortRenderers(c, order);
}
}  // namespace

void LayerSort::Start() {
    // A canvas on the object takes the order itself and the children are left alone. Otherwise the
    // order goes to the sprite renderers of the whole subtree, replacing the ones they had.
    if (auto* canvas = GetComponent<engine::Canvas>()) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(order);
        return;
    }
    SortRenderers(transform(), order);
}

void LayerSort::LoadEditorValues(const nlohmann::json& values) {
    if (values.is_object() && values.contains("order") && values["order"].is_number_integer()) order = values["order"];
}

// ---- ModelRotate

void ModelRotate::OnDrag(engine::PointerEventData& e) {
    const engine::Vector2 position = e.position;
    // (0, 0) stands for "no position yet": the first event only records where the pointer is,
    // since there is nothing to measure a movement from.
    if (mousePos == engine::Vector2{0, 0}) {
        mousePos = position;
        return;
    }
    const engine::Vector2 delta = position - mousePos;
    if (delta == engine::Vector2{0, 0}) return;
    mousePos = position;
    Rotate(delta);
}

void ModelRotate::Rotate(engine::Vector2 delta) {
    engine::Vector3 e = transform()->localRotation().eulerAngles();
    // Only horizontal movement counts. With rotateSpeed 1, a delta.x of 10 lowers the y angle by
    // 10, while x and z are kept.
    transform()->SetLocalRotation(engine::Quaternion::Euler(e.x, e.y - delta.x * rotateSpeed, e.z));
}

void ModelRotate::LoadEditorValues(const nlohmann::json& values) {
    // The range is tested as a double first, because converting a value beyond the float range is
    // undefined.
    if (values.is_object() && values.contains("rotateSpeed") && values["rotateSpeed"].is_number() &&
        std::abs(values["rotateSpeed"].get<double>()) <= std::numeric_limits<float>::max())
        rotateSpeed = values["rotateSpeed"].get<float>();
}

MUSEUM_REGISTER_TYPE(ImageLoadComponent, engine::Behaviour);
MUSEUM_REGISTER_TYPE(FringeFade, engine::Behaviour);
MUSEUM_REGISTER_TYPE(AspectRatioFitterHelper, engine::Behaviour);
MUSEUM_REGISTER_TYPE(LayerSort, engine::Behaviour);
MUSEUM_REGISTER_TYPE(ModelRotate, engine::Behaviour);
