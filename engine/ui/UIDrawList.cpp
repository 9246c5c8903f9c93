/*
 * Flattens the scene's object trees into one list of graphics, bottom first. Walker goes down each
 * root depth first and opens a Batch at a canvas that sorts for itself; graphics below it join
 * that batch together with the clip rectangle gathered from the masks above them. Build then
 * orders the batches and joins their items. Root canvases are placed and synced on the way down,
 * so building the list also updates the layout.
 */
#include "engine/ui/UIDrawList.h"

#include <algorithm>

#include "engine/SceneRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

struct Batch {
    Canvas* canvas;
    int layer;
    int order;
    std::vector<UIDrawItem> items;
};

// For a = {0, 0, 100, 100} and b = {80, 50, 100, 100} the result is {80, 50, 20, 50}. Rectangles
// that do not meet give a zero width or height, not a negative one.
Rect intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

struct Walker {
    std::vector<Batch> batches;

    // The batch and clip are passed by value, so changes made for one object reach its subtree but
    // not its siblings. A batch of -1 means no canvas has been found above yet.
    void walk(Transform* t, int batch, bool clipped, Rect clip) {
        GameObject* go = t->gameObject();
        if (!go->activeSelf()) return;
        Canvas* canvas = nullptr;
        for (Canvas* c : go->GetComponents<Canvas>())
            if (c->enabled()) {
                canvas = c;
                break;
            }
        if (canvas && (batch < 0 || canvas->overrideSorting())) {
            if (batch < 0) {
                // Placement and sync must come before worldRect is read below, or the items would
                // carry rectangles from an earlier layout.
                canvas->PlaceOnScreen();
                RectTransform::SyncTree(t);
            }
            batches.push_back({canvas, canvas->sortingLayerValue(), canvas->sortingOrder(), {}});
            // An index, not a pointer: a nested canvas further down may grow the vector and move
            // its elements.
            batch = static_cast<int>(batches.size()) - 1;
        }
        if (batch >= 0) {
            RectTransform* rt = dynamic_cast<RectTransform*>(t);
            const Rect rect = rt ? rt->worldRect() : Rect{};
            bool showMask = true;
            bool masks = false;
            for (const auto& c : go->components()) {
                if (auto* m = dynamic_cast<Mask*>(c.get()); m && !m->IsDestroyed() && m->MaskEnabled()) {
                    masks = true;
                    showMask = showMask && m->showMaskGraphic();
                } else if (auto* r = dynamic_cast<RectMask2D*>(c.get()); r && !r->IsDestroyed() && r->enabled()) {
                    masks = true;
                }
            }
            for (Graphic* g : go->GetComponents<Graphic>()) {
                if (!g->enabled()) continue;
                UIDrawItem item;
                item.graphic = g;
                item.canvas = batches[size_t(batch)].canvas;
                item.rect = rect;
                item.clipped = clipped;
                item.clip = clip;
                item.groupAlpha = CanvasGroup::GroupAlpha(t);
                // The item stays in the list, marked, so that users of the list decide what to do
                // with it.
                item.hidden = !showMask;
                batches[size_t(batch)].items.push_back(item);
            }
            // Done after the object's own graphics are listed: a mask clips what is below it, not
            // itself. Nested masks narrow the clip to their common part.
            if (masks && rt) {
                clip = clipped ? intersect(clip, rect) : rect;
                clipped = true;
            }
        }
        const auto children = t->children();
        for (Transform* child : children) walk(child, batch, clipped, clip);
    }
};

}  // namespace

std::vector<UIDrawItem> UIDrawList::Build() {
    Walker w;
    const auto roots = SceneRegistry::Get().roots;
    for (Transform* root : roots)
        if (!root->IsDestroyed()) w.walk(root, -1, false, {});
    // The sort must be stable: canvases with equal layer and order keep the order in which the
    // walk met them, so a nested canvas comes after its parent's batch.
    std::stable_sort(w.batches.begin(), w.batches.end(), [](const Batch& a, const Batch& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
    std::vector<UIDrawItem> out;
    for (auto& b : w.batches) out.insert(out.end(), b.items.begin(), b.items.end());
    return out;
}

}  // namespace engine
