/*
 * Registers the basic asset classes by name and holds the parts of them that need code: byte-order
 * mark removal, record parsing and the sample count. The Internal_Read methods take the JSON
 * payload of an asset and fill the members that the getters return.
 */
#include "engine/AssetTypes.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/RecordValues.h"
#include "engine/TypeRegistry.h"

namespace engine {

// Initialisation runs from top to bottom within a file, so the base class is registered before the
// classes that name it.
static const TypeInfo& s_assetReg = TypeRegistry::Register<Asset>("Asset", "engine::Asset");
static const TypeInfo& s_textReg = TypeRegistry::Register<TextAsset, Asset>("TextAsset", "engine::TextAsset");
static const TypeInfo& s_spriteReg = TypeRegistry::Register<Sprite, Asset>("Sprite", "engine::Sprite");
static const TypeInfo& s_textureReg = TypeRegistry::Register<Texture, Asset>("Texture", "engine::Texture");
static const TypeInfo& s_clipReg = TypeRegistry::Register<AudioClip, Asset>("AudioClip", "engine::AudioClip");
static const TypeInfo& s_fontReg = TypeRegistry::Register<Font, Asset>("Font", "engine::Font");
static const TypeInfo& s_shaderReg = TypeRegistry::Register<Shader, Asset>("Shader", "engine::Shader");

// Builds a new string on each call; bytes() still includes the mark.
std::string TextAsset::text() const {
    if (m_bytes.starts_with("\xEF\xBB\xBF")) return m_bytes.substr(3);
    return m_bytes;
}

void Sprite::Internal_Read(std::string payload) {
    RecordValues v(payload, {"rect", "pivot"});
    // Members that are absent keep their defaults: an empty-object payload leaves the pivot at
    // 0.5, 0.5.
    if (v.Has("rect")) {
        auto r = v.Floats("rect", 4);
        if (r[2] < 0 || r[3] < 0) throw std::runtime_error("\"rect\" must not have a negative size");
        m_rect = Rect{r[0], r[1], r[2], r[3]};
    }
    if (v.Has("pivot")) {
        auto p = v.Floats("pivot", 2);
        m_pivot = Vector2{p[0], p[1]};
    }
}

// Multiplies in double, as a float is exact only up to 16777216 and ten minutes at 44100 is
// 26460000 samples. Rounding matters too: 0.7 as a float gives 30869.9995, which becomes 30870.
int64_t AudioClip::samples() const { return static_cast<int64_t>(std::llround(double(m_length) * m_frequency)); }

void AudioClip::Internal_Read(std::string payload) {
    RecordValues v(payload, {"length", "frequency", "channels"});
    m_length = v.Float("length", 0, 0, 86400);
    m_frequency = v.Int("frequency", 44100, 1, 384000);
    m_channels = v.Int("channels", 2, 1, 8);
}

}  // namespace engine
