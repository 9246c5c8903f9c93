/*
 * Reads a material's shader name and colours from JSON text, and parses HTML colour texts. The
 * reader is strict: an unknown key or a wrongly shaped value throws std::runtime_error, while the
 * HTML parser reports bad text by returning false.
 */
#include "engine/Material.h"

#include <cmath>
#include <limits>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/TypeRegistry.h"

namespace engine {

static const TypeInfo& s_materialReg = TypeRegistry::Register<Material, Asset>("Material", "engine::Material");

Color Material::GetColor(const std::string& name) const {
    auto it = m_colors.find(name);
    return it == m_colors.end() ? Color::clear() : it->second;
}

void Material::Internal_Read(std::string payload) {
    // With exceptions off, malformed text parses to a discarded value, which is no object and so
    // meets the same error below. An empty payload counts as an empty object and changes nothing.
    const nlohmann::json j = payload.empty() ? nlohmann::json::object() : nlohmann::json::parse(payload, nullptr, false);
    if (!j.is_object()) throw std::runtime_error("values must be a JSON object");
    for (const auto& [key, value] : j.items()) {
        if (key == "shader") {
            if (!value.is_string()) throw std::runtime_error("\"shader\" must be a text");
            m_shader = value.get<std::string>();
        } else if (key == "colors") {
            if (!value.is_object()) throw std::runtime_error("\"colors\" must be an object");
            for (const auto& [prop, c] : value.items()) {
                if (!c.is_array() || c.size() != 4) throw std::runtime_error("colour \"" + prop + "\" must be four numbers");
                Color color;
                float* parts[] = {&color.r, &color.g, &color.b, &color.a};
                for (size_t i = 0; i < 4; ++i) {
                    // The range is checked as a double before narrowing: 1e39 is a valid JSON
                    // number but exceeds the largest float, about 3.4e38.
                    if (!c[i].is_number() || !(std::abs(c[i].get<double>()) <= std::numeric_limits<float>::max()))
                        throw std::runtime_error("colour \"" + prop + "\" must be four numbers");
                    *parts[i] = c[i].get<float>();
                }
                // Stored only after all four parts passed, so a bad entry never leaves a half-read
                // colour.
                m_colors[prop] = color;
            }
        } else {
            throw std::runtime_error("unknown value \"" + key + "\"");
        }
    }
}

bool ParseHtmlColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts at 1 and stays so for the seven-character form: "#FF8000" gives 1, 128/255
    // (about 0.502), 0, 1.
    float parts[4] = {0, 0, 0, 1};
    for (size_t i = 1, p = 0; i < text.size(); i += 2, ++p) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const int c = std::tolower(static_cast<unsigned char>(text[k]));
            if (c >= '0' && c <= '9')
                v = v * 16 + (c - '0');
            else if (c >= 'a' && c <= 'f')
                v = v * 16 + (c - 'a' + 10);
            else
                return false;
        }
        parts[p] = static_cast<float>(v) / 255.f;
    }
    // Written only on success; after a false return the caller's colour is unchanged.
    out = Color{parts[0], parts[1], parts[2], parts[3]};
    return true;
}

}  // namespace engine
