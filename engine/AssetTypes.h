#pragma once
// The asset kinds of the built-in resources and bundles: text assets and
// small named records for sprites, audio clips, fonts and shaders.
// Nothing is drawn or played; the records keep the facts code asks about.
// Textures (with pixels) live in Texture.h, shaders in Shader.h, templates
// in Template.h, the bundle manifest in AssetBundleManifest.h.
// Main thread only.

#include <string>

#include "engine/Asset.h"
#include "engine/Math.h"
#include "engine/Shader.h"
#include "engine/Texture.h"

namespace engine {

// A text or binary file. bytes() is the content as stored; text() is the
// same read as UTF-8, without a leading byte-order mark.
class TextAsset : public Asset {
public:
    TextAsset() = default;
    const std::string& bytes() const { return m_bytes; }
    std::string text() const;
    void Internal_Read(std::string payload) override { m_bytes = std::move(payload); }

protected:
    int64_t DataSize() const override { return static_cast<int64_t>(m_bytes.size()); }
    void ReleaseData() override { std::string().swap(m_bytes); }

private:
    std::string m_bytes;
};

// Record values: {"rect": [x, y, width, height], "pivot": [x, y]}.
class Sprite : public Asset {
public:
    Rect rect() const { return m_rect; }
    Vector2 pivot() const { return m_pivot; }
    void Internal_Read(std::string payload) override;

private:
    Rect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
};

// Values: {"length" (seconds), "frequency" (samples per second), "channels"}.
class AudioClip : public Asset {
public:
    float length() const { return m_length; }
    int frequency() const { return m_frequency; }
    int channels() const { return m_channels; }
    int64_t samples() const;
    void Internal_Read(std::string payload) override;

protected:
    // As if the samples were held at 16 bits.
    int64_t DataSize() const override { return samples() * m_channels * 2; }

private:
    float m_length = 0;
    int m_frequency = 44100;
    int m_channels = 2;
};

// A font by name; no values.
class Font : public Asset {};

}  // namespace engine
