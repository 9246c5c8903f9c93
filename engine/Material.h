#pragma once
// A material: its shader's name and named colour properties. Nothing is
// drawn; the values are kept for code and tests. Main thread only.
//
// Stored form (an ".asset" record of type "Material"):
//   {"shader": "Custom/Outline", "colors": {"_OutlineColor": [1, 1, 1, 1]}}

#include <map>
#include <string>

#include "engine/Asset.h"
#include "engine/Math.h"

namespace engine {

class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::string shaderName) : m_shader(std::move(shaderName)) {}

    const std::string& shaderName() const { return m_shader; }
    bool HasProperty(const std::string& name) const { return m_colors.count(name) != 0; }
    // A property that was never set reads as clear.
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, Color value) { m_colors[name] = value; }

    void Internal_Read(std::string payload) override;

private:
    std::string m_shader;
    std::map<std::string, Color> m_colors;
};

// "#RRGGBB" or "#RRGGBBAA" (hex digits in either case) as a colour; false
// for any other text.
bool ParseHtmlColor(const std::string& text, Color& out);

}  // namespace engine
