#pragma once
// UI helpers: pointer-over-UI tests and sprites by logical resource name.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/PointerEvents.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

class UIHelperTool {
public:
    // Whether the current mouse position is over any UI graphic.
    static bool IsHitUI();
    // Whether the current mouse position hits `go` itself.
    static bool IsClickSceneObject(engine::GameObject* go);
    // The sprite of that name on the image (optionally at its native size);
    // one reference of the name is taken.
    static void SetImageSprite(engine::Image* img, const std::string& name, bool is_nativesize = false);
    // A sprite over the whole texture of that name; none on failure.
    static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& resName);
    static void SetSpriteRender(engine::GameObject* go, const std::string& name);

    static inline std::vector<engine::RaycastResult> hit;
};
