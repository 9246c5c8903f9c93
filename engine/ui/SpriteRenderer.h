#pragma once
// World-space drawables that tweens colour and fade: a sprite renderer and a
// 3D text mesh. Nothing is drawn; their values are kept for code and tests.
// Main thread only.
//
// Template values: SpriteRenderer "m_sprite", "m_color", "m_sortingOrder",
// "m_sortingLayerName", "m_flipX", "m_flipY"; TextMesh "m_text", "m_color",
// "m_fontSize", "m_characterSize", "m_font".

#include <memory>
#include <string>

#include "engine/Material.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class SpriteRenderer : public UIBehaviour {
public:
    std::string m_sprite;
    Color m_color = Color::white();
    int m_sortingOrder = 0;
    std::string m_sortingLayerName = "Default";
    bool m_flipX = false;
    bool m_flipY = false;
    // Null: the default sprite material.
    std::shared_ptr<Material> m_material;

    Color color() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    const std::string& sprite() const { return m_sprite; }
    void SetSprite(std::string name) { m_sprite = std::move(name); }
    const std::shared_ptr<Material>& material() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> material) { m_material = std::move(material); }
};

class TextMesh : public UIBehaviour {
public:
    std::string m_text;
    Color m_color = Color::white();
    int m_fontSize = 0;
    float m_characterSize = 1;
    std::string m_font;

    Color color() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    const std::string& text() const { return m_text; }
    void SetText(std::string t) { m_text = std::move(t); }
};

}  // namespace engine
