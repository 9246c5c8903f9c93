#pragma once
// Base of the UI components: template values set the registered fields
// (UIValues.h). Main thread only.

#include "engine/Object.h"

namespace engine {

class RectTransform;

class UIBehaviour : public Behaviour {
public:
    void LoadEditorValues(const nlohmann::json& values) override;
    // The object's rect transform, or null when it has a plain one.
    RectTransform* rectTransform() const;
};

// A component that can refuse a raycast at a point (a hole in an overlay);
// asked for every graphic at or below it.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) = 0;
};

}  // namespace engine
