#pragma once
// A texture with its pixels: RGBA, 8 bits a channel, row by row from the
// bottom row (y up, as the screen), x to the right. Main thread only.
//
// Stored forms: a record {"width", "height"} (every pixel transparent black)
// or the bytes of a PNG file (decoded through cairo; its top row becomes the
// highest y). Each side is at most kMaxSize pixels.
//
// Pixels written with SetPixel(s) or Resize are "not applied" until Apply(),
// which stands for the upload to the graphics device and is counted.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/Math.h"

namespace engine {

class Texture : public Asset {
public:
    static constexpr int kMaxSize = 16384;

    Texture() = default;
    // A new texture, every pixel transparent black. Throws
    // std::invalid_argument for a side below 0 or above kMaxSize.
    static std::shared_ptr<Texture> Create(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // A pixel as a colour of 0..1 channels; std::out_of_range outside the texture.
    Color GetPixel(int x, int y) const;
    // Channels are clamped to 0..1 and rounded to 8 bits; std::out_of_range outside.
    void SetPixel(int x, int y, Color c);
    // Every pixel, width × height of them, bottom row first.
    std::vector<Color> GetPixels() const;
    // Writes every pixel; std::invalid_argument unless the count is width × height.
    void SetPixels(const std::vector<Color>& colors);
    // The pixels as RGBA bytes, bottom row first.
    std::vector<uint8_t> GetRawTextureData() const;

    // A new size; every pixel becomes transparent black. std::invalid_argument
    // for a side below 0 or above kMaxSize (the texture is left as it was).
    void Resize(int width, int height);
    void Apply();
    int applyCount() const { return m_applyCount; }
    // True after a pixel write or resize that no Apply() followed.
    bool hasUnappliedChanges() const { return m_unapplied; }

    // Replaces size and pixels with those of PNG `bytes`; std::runtime_error
    // naming the reason for bytes that are no sound PNG (the texture is left
    // as it was).
    void LoadImage(std::string_view bytes);
    // The pixels as PNG bytes; std::invalid_argument for an empty texture.
    std::string EncodeToPNG() const;

    void Internal_Read(std::string payload) override;

protected:
    int64_t DataSize() const override { return int64_t{4} * m_width * m_height; }
    void ReleaseData() override;

private:
    size_t IndexOf(int x, int y) const;
    // Allocates the pixels on first write (a record's texture holds none until then).
    void EnsurePixels();

    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_rgba;  // empty: every pixel transparent black
    int m_applyCount = 0;
    bool m_unapplied = false;
};

}  // namespace engine
