#pragma once
// Single-purpose behaviours of scene templates: ImageLoadComponent fills
// its image with a sprite by name (and gives the reference back when
// destroyed), FringeFade pads its rectangle by the screen's unsafe width,
// LayerSort sets a render order, ModelRotate turns a model with horizontal
// drags, AspectRatioFitterHelper gives its aspect-ratio fitter the ratio of
// its image's sprite. Main thread only.
//
// Template values: ImageLoadComponent "iconName"; LayerSort "order";
// ModelRotate "rotateSpeed".

#include <string>

#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Image;
}

class ImageLoadComponent : public engine::Behaviour {
public:
    std::string iconName;
    engine::Ref<engine::Image> loadImage;
    void Awake() override { LoadImage(); }
    void OnEnable() override;
    void OnDestroy() override;
    void LoadImage();
    void LoadEditorValues(const nlohmann::json& values) override;

private:
    int m_loads = 0;  // references of iconName taken
};

class FringeFade : public engine::Behaviour {
public:
    void Start() override;
};

// At start: the object's AspectRatioFitter takes the sprite rectangle's
// width / height of the object's Image. Without a fitter, an image, a sprite
// of known size or with a sprite of no height, an error is logged and the
// fitter keeps its ratio.
class AspectRatioFitterHelper : public engine::Behaviour {
public:
    void Start() override;
};

class LayerSort : public engine::Behaviour {
public:
    int order = 0;
    void Start() override;
    void LoadEditorValues(const nlohmann::json& values) override;
};

class ModelRotate : public engine::Behaviour, public engine::IDragHandler {
public:
    float rotateSpeed = 1.0f;
    engine::Vector2 mousePos;
    void OnDrag(engine::PointerEventData& e) override;
    void Rotate(engine::Vector2 delta);
    void LoadEditorValues(const nlohmann::json& values) override;
};
