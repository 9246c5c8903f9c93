/*
 * Computes the drawn colour, the hit test and the native size of graphics, and decides whether a
 * mask is in force. Image and RawImage each hold an asset name and an optional asset pointer, and
 * their setters change both together so that a new name doesn't keep the old asset.
 * Image::SetNativeSize reads that pointer, so it has an effect only after a sprite was set as an
 * asset.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/AssetTypes.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIValues.h"

namespace engine {

MUSEUM_REGISTER_TYPE(engine::UIBehaviour, engine::Behaviour);
MUSEUM_REGISTER_TYPE(engine::Graphic, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(Graphic, m_color, m_raycastTarget);
MUSEUM_REGISTER_ENUM(engine::ImageType, {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
MUSEUM_REGISTER_ENUM(engine::FillMethod,
                     {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
MUSEUM_REGISTER_TYPE(engine::Image, engine::Graphic);
MUSEUM_REGISTER_FIELDS(Image, m_sprite, m_type, m_fillMethod, m_fillAmount, m_fillOrigin, m_fillClockwise,
                       m_preserveAspect);
MUSEUM_REGISTER_TYPE(engine::RawImage, engine::Graphic);
MUSEUM_REGISTER_FIELDS(RawImage, m_texture, m_uvRect);
MUSEUM_REGISTER_TYPE(engine::Mask, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(Mask, m_showMaskGraphic);
MUSEUM_REGISTER_TYPE(engine::RectMask2D, engine::UIBehaviour);

void UIBehaviour::LoadEditorValues(const nlohmann::json& values) { ApplyFieldValues(*this, values); }

// Null when the object has a plain transform, so callers check it before use.
RectTransform* UIBehaviour::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Color Graphic::drawColor() const {
    // The product is computed on each call and m_color stays as set. Alpha 0.8 with tint alpha 0.5
    // and renderer alpha 0.5 draws at 0.2.
    return {m_color.r * m_tint.r, m_color.g * m_tint.g, m_color.b * m_tint.b, m_color.a * m_tint.a * m_rendererAlpha};
}

Canvas* Graphic::canvas() const { return Canvas::Of(transform()); }

bool Graphic::Raycast(Vector2 p) {
    RectTransform* rt = rectTransform();
    return rt && rt->worldRect().Contains(p);
}

void Image::SetSprite(const std::string& name) {
    m_sprite = name;
    // Without this, SetNativeSize would take the size of the previous sprite.
    m_spriteAsset.reset();
}

void Image::SetSprite(const std::shared_ptr<Sprite>& sprite) {
    m_spriteAsset = sprite;
    m_sprite = sprite ? sprite->name() : std::string();
}

void Image::SetFillAmount(float f) { m_fillAmount = std::clamp(f, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !m_spriteAsset) return;
    const Rect r = m_spriteAsset->rect();
    // Brings the anchors together at the minimum corner, so that the size delta is the whole size
    // and not an addition to a stretched span.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({r.width, r.height});
}

void RawImage::SetTexture(const std::string& name) {
    m_texture = name;
    m_textureAsset.reset();
}

void RawImage::SetTexture(const std::shared_ptr<Asset>& texture) {
    m_textureAsset = texture;
    m_texture = texture ? texture->name() : std::string();
}

bool Mask::MaskEnabled() const {
    if (!isActiveAndEnabled()) return false;
    // One active graphic is enough; with every graphic on the object disabled, the mask is off
    // even though its own component is enabled.
    for (Graphic* g : gameObject()->GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) return true;
    return false;
}

}  // namespace engine
