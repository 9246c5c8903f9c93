#pragma once
// Keeps its rect transform at an aspect ratio (width / height):
//   None                 leaves the rect alone;
//   WidthControlsHeight  height = width / ratio;
//   HeightControlsWidth  width = height × ratio;
//   FitInParent          the largest rect of that ratio inside the parent,
//   EnvelopeParent       the smallest that covers it; both centre it
//                        (anchors 0..1, anchored position 0).
// The rect follows when the mode or ratio is set, when the component is
// enabled and in every frame's update (the parent may have changed). The
// ratio is clamped to 0.001..1000. Main thread only.
//
// Template values: "m_aspectMode" (name or number), "m_aspectRatio".

#include "engine/ui/UIBehaviour.h"

namespace engine {

enum class AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 };

class AspectRatioFitter : public UIBehaviour {
public:
    AspectMode m_aspectMode = AspectMode::None;
    float m_aspectRatio = 1;

    AspectMode aspectMode() const { return m_aspectMode; }
    void SetAspectMode(AspectMode mode);
    float aspectRatio() const { return m_aspectRatio; }
    // Clamped to 0.001..1000; NaN is ignored.
    void SetAspectRatio(float ratio);

    // Places the rect for the current mode and ratio.
    void UpdateRect();

    void OnEnable() override { UpdateRect(); }
    void Update() override { UpdateRect(); }
};

}  // namespace engine
