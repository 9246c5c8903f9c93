#pragma once
// Graphics: what a canvas draws and the pointer hits. A graphic has a
// colour, a tint set by its selectable's transition, a renderer alpha (a
// toggle's checkmark fades this way) and the raycast-target switch. Image
// shows a sprite by name (simple, sliced, tiled or filled); RawImage shows a
// texture or render texture. Mask and RectMask2D clip the drawing and the
// raycasts of everything below them to their rectangle. Main thread only.
//
// Template values: Graphic "m_color", "m_raycastTarget"; Image "m_sprite"
// (sprite name), "m_type", "m_fillMethod", "m_fillAmount", "m_fillOrigin",
// "m_fillClockwise", "m_preserveAspect"; RawImage "m_texture", "m_uvRect";
// Mask "m_showMaskGraphic".

#include <memory>
#include <string>

#include "engine/ui/UIBehaviour.h"

namespace engine {

class Asset;
class Canvas;
class Sprite;

class Graphic : public UIBehaviour {
public:
    Color m_color = Color::white();
    bool m_raycastTarget = true;

    Color color() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool on) { m_raycastTarget = on; }
    // The selectable transition's multiplier (white when none).
    Color tint() const { return m_tint; }
    void SetTint(Color c) { m_tint = c; }
    float canvasRendererAlpha() const { return m_rendererAlpha; }
    void SetCanvasRendererAlpha(float a) { m_rendererAlpha = a; }
    // Colour as drawn: colour × tint, alpha also × renderer alpha.
    Color drawColor() const;

    Canvas* canvas() const;
    // Whether the screen point falls on this graphic (its rectangle).
    virtual bool Raycast(Vector2 screenPoint);
    // Size from the content (an image's sprite); no change by default.
    virtual void SetNativeSize() {}
    // True for a graphic drawn everywhere except inside the masks above it
    // (a hole cut into an overlay); it still takes raycasts by the masks' rule.
    virtual bool DrawsOutsideParentMask() const { return false; }

private:
    Color m_tint = Color::white();
    float m_rendererAlpha = 1;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
public:
    std::string m_sprite;  // sprite name; empty: a plain coloured rectangle
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fillAmount = 1;
    int m_fillOrigin = 0;
    bool m_fillClockwise = true;
    bool m_preserveAspect = false;

    const std::string& sprite() const { return m_sprite; }
    // By name only (no size known).
    void SetSprite(const std::string& name);
    // An asset: its name, and its size for SetNativeSize; null clears.
    void SetSprite(const std::shared_ptr<Sprite>& sprite);
    const std::shared_ptr<Sprite>& spriteAsset() const { return m_spriteAsset; }
    ImageType type() const { return m_type; }
    void SetType(ImageType t) { m_type = t; }
    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float f);
    // The sprite's pixel size (when known) becomes the size delta.
    void SetNativeSize() override;

private:
    std::shared_ptr<Sprite> m_spriteAsset;
};

class RawImage : public Graphic {
public:
    std::string m_texture;  // texture or render texture name
    Rect m_uvRect{0, 0, 1, 1};

    const std::string& texture() const { return m_texture; }
    void SetTexture(const std::string& name);
    // A texture or render texture asset (kept alive); null clears.
    void SetTexture(const std::shared_ptr<Asset>& texture);
    const std::shared_ptr<Asset>& textureAsset() const { return m_textureAsset; }
    Rect uvRect() const { return m_uvRect; }
    void SetUVRect(Rect r) { m_uvRect = r; }

private:
    std::shared_ptr<Asset> m_textureAsset;
};

// Clips to the rectangle of its object; works only with a graphic beside it.
class Mask : public UIBehaviour {
public:
    bool m_showMaskGraphic = true;
    bool showMaskGraphic() const { return m_showMaskGraphic; }
    void SetShowMaskGraphic(bool on) { m_showMaskGraphic = on; }
    // Enabled, active and with an enabled graphic on its object.
    bool MaskEnabled() const;
};

// Clips to the rectangle of its object, no graphic needed.
class RectMask2D : public UIBehaviour {};

}  // namespace engine
