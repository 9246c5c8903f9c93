#pragma once
// Canvases and what hangs on them: the canvas (render mode, sorting layer and
// order, nested override), the canvas scaler (reference resolution), the
// graphic raycaster (a canvas without one takes no pointer input), the
// canvas group (alpha, interactable, blocks raycasts) and the sorting layers.
//
// A root canvas in a screen-space mode covers the screen: its rect transform
// is sized to the screen divided by the scale factor, scaled by that factor
// and centred, so a child's units are reference units. Screen coordinates:
// pixels, origin lower-left. Main thread only.

#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Named sorting layers in drawing order; "Default" (value 0) unless set.
class SortingLayer {
public:
    static void SetLayers(std::vector<std::string> names);
    static const std::vector<std::string>& layers();
    // The layer's position in the order; an unknown name counts as "Default".
    static int GetLayerValueFromName(const std::string& name);
};

class Canvas : public Behaviour {
public:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    int m_sortingOrder = 0;
    std::string m_sortingLayerName = "Default";
    bool m_overrideSorting = false;  // a nested canvas sorts on its own
    float m_planeDistance = 100;

    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    const std::string& sortingLayerName() const { return m_sortingLayerName; }
    void SetSortingLayerName(std::string name) { m_sortingLayerName = std::move(name); }
    bool overrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool on) { m_overrideSorting = on; }
    RenderMode renderMode() const { return m_renderMode; }

    // No enabled canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // True when it sorts by its own layer and order (root, or override).
    bool isSortingCanvas() const { return isRootCanvas() || m_overrideSorting; }
    int sortingLayerValue() const { return SortingLayer::GetLayerValueFromName(m_sortingLayerName); }
    // The root canvas's scale from its canvas scaler (1 without one).
    float scaleFactor();
    RectTransform* rectTransform() const;

    // Sizes and places a root screen-space canvas on the screen.
    void PlaceOnScreen();

    // The nearest enabled canvas at or above `t`, or null.
    static Canvas* Of(const Transform* t);

    void Awake() override { PlaceOnScreen(); }
    void LoadEditorValues(const nlohmann::json& values) override;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Behaviour {
public:
    ScaleMode m_uiScaleMode = ScaleMode::ConstantPixelSize;
    float m_scaleFactor = 1;
    Vector2 m_referenceResolution{800, 600};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_matchWidthOrHeight = 0;  // 0 width, 1 height, log-blended between
    float m_referencePixelsPerUnit = 100;
    float m_physicalDpi = 96;  // ConstantPhysicalSize: reference dots per inch

    // The scale for a screen of that size and dpi.
    float ComputeScale(float screenWidth, float screenHeight, float dpi) const;
    void LoadEditorValues(const nlohmann::json& values) override;
};

// Lets the pointer reach the graphics of its canvas (and of nested ones).
class GraphicRaycaster : public Behaviour {
public:
    bool m_ignoreReversedGraphics = true;
    void LoadEditorValues(const nlohmann::json& values) override;
};

class CanvasGroup : public Behaviour {
public:
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;

    float alpha() const { return m_alpha; }
    void SetAlpha(float a) { m_alpha = a; }
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { m_blocksRaycasts = on; }

    // The enabled groups at and above `t` (up to one that ignores its parents):
    // the product of their alphas; whether all are interactable; whether all
    // block raycasts.
    static float GroupAlpha(const Transform* t);
    static bool GroupsInteractable(const Transform* t);
    static bool GroupsBlockRaycasts(const Transform* t);

    void LoadEditorValues(const nlohmann::json& values) override;
};

}  // namespace engine
