/*
 * Records an object's canvas sorting and which components it lacked, raises it, and later puts
 * that state back. Enabling only sets a flag; the next Update does the work, and m_applied turns a
 * repeated apply or clear into a no-op.
 */
#include "ui/GuideHeightLightComponent.h"

#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"

void GuideHeightLightComponent::Update() {
    if (!RunGuide) return;
    RunGuide = false;
    Apply();
}

void GuideHeightLightComponent::Apply() {
    if (m_applied) return;
    engine::GameObject* go = gameObject();
    auto* canvas = go->GetComponent<engine::Canvas>();
    // Flags left from an earlier round would make ClearGuide destroy components that this round
    // did not add.
    status = {};
    if (!canvas) {
        canvas = go->AddComponent<engine::Canvas>();
        status.isCreateCanvas = true;
    }
    if (!go->GetComponent<engine::GraphicRaycaster>()) {
        go->AddComponent<engine::GraphicRaycaster>();
        status.isCreateGraphic = true;
    }
    // Must be read before the setters below, or ClearGuide would restore the guide's own values.
    status.OldOverrideSorting = canvas->overrideSorting();
    status.OldSortingOrder = canvas->sortingOrder();
    status.oldSortingLayerName = canvas->sortingLayerName();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(order);
    canvas->SetSortingLayerName(c_guideLayerName);
    m_applied = true;
}

void GuideHeightLightComponent::ClearGuide() {
    RunGuide = false;
    if (!m_applied) return;  // nothing was changed, nothing to restore
    m_applied = false;
    engine::GameObject* go = gameObject();
    // The raycaster goes before the canvas it works on.
    if (auto* r = go->GetComponent<engine::GraphicRaycaster>(); r && status.isCreateGraphic)
        engine::GameObject::DestroyImmediate(r);
    if (auto* canvas = go->GetComponent<engine::Canvas>()) {
        if (status.isCreateCanvas) {
            engine::GameObject::DestroyImmediate(canvas);
        } else {
            canvas->SetOverrideSorting(status.OldOverrideSorting);
            canvas->SetSortingOrder(status.OldSortingOrder);
            canvas->SetSortingLayerName(status.oldSortingLayerName);
        }
    }
}

MUSEUM_REGISTER_TYPE(GuideHeightLightComponent, engine::Behaviour);
