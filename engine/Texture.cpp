/*
 * Keeps a texture's pixels in one byte array, four bytes to a pixel, and converts them to and from
 * float colours and PNG bytes. The array may be empty while the size is not: readers then answer
 * transparent black, and the pixel setters allocate it through EnsurePixels before they write.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/PngImage.h"
#include "engine/RecordValues.h"

namespace engine {

namespace {

void CheckSize(int width, int height) {
    // A side of 0 is allowed. At the limit the pixels take 16384 x 16384 x 4 bytes, which is 1
    // GiB.
    if (width < 0 || height < 0 || width > Texture::kMaxSize || height > Texture::kMaxSize)
        throw std::invalid_argument("texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " (each side must be 0.." + std::to_string(Texture::kMaxSize) + ")");
}

uint8_t ToByte(float c) {
    if (!(c > 0)) return 0;  // NaN too
    if (c >= 1) return 255;
    // Rounds to the nearest step: 0.5 gives 127.5 and is stored as 128, which reads back as about
    // 0.502.
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

}  // namespace

std::shared_ptr<Texture> Texture::Create(int width, int height) {
    CheckSize(width, height);
    auto t = std::make_shared<Texture>();
    t->m_width = width;
    t->m_height = height;
    return t;
}

size_t Texture::IndexOf(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside a texture of " +
                                std::to_string(m_width) + " x " + std::to_string(m_height));
    // In a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    return (size_t(y) * size_t(m_width) + size_t(x)) * 4;
}

void Texture::EnsurePixels() {
    if (m_rgba.empty()) m_rgba.assign(size_t(4) * size_t(m_width) * size_t(m_height), 0);
}

Color Texture::GetPixel(int x, int y) const {
    // Checked before the empty test, so a bad coordinate throws even when no pixels are stored.
    const size_t i = IndexOf(x, y);
    if (m_rgba.empty()) return Color::clear();
    return Color{m_rgba[i] / 255.0f, m_rgba[i + 1] / 255.0f, m_rgba[i + 2] / 255.0f, m_rgba[i + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
    // Comes first, so a bad coordinate neither allocates pixels nor marks the texture as changed.
    const size_t i = IndexOf(x, y);
    EnsurePixels();
    m_rgba[i] = ToByte(c.r);
    m_rgba[i + 1] = ToByte(c.g);
    m_rgba[i + 2] = ToByte(c.b);
    m_rgba[i + 3] = ToByte(c.a);
    m_unapplied = true;
}

std::vector<Color> Texture::GetPixels() const {
    std::vector<Color> out(size_t(m_width) * size_t(m_height), Color::clear());
    if (m_rgba.empty()) return out;
    for (size_t p = 0; p < out.size(); ++p)
        out[p] = Color{m_rgba[p * 4] / 255.0f, m_rgba[p * 4 + 1] / 255.0f, m_rgba[p * 4 + 2] / 255.0f,
                       m_rgba[p * 4 + 3] / 255.0f};
    return out;
}

void Texture::SetPixels(const std::vector<Color>& colors) {
    const size_t count = size_t(m_width) * size_t(m_height);
    // Tested before anything is written, so a list of the wrong length leaves the texture
    // untouched.
    if (colors.size() != count)
        throw std::invalid_argument("SetPixels: " + std::to_string(colors.size()) + " colours for a texture of " +
                                    std::to_string(m_width) + " x " + std::to_string(m_height));
    EnsurePixels();
    for (size_t p = 0; p < count; ++p) {
        m_rgba[p * 4] = ToByte(colors[p].r);
        m_rgba[p * 4 + 1] = ToByte(colors[p].g);
        m_rgba[p * 4 + 2] = ToByte(colors[p].b);
        m_rgba[p * 4 + 3] = ToByte(colors[p].a);
    }
    m_unapplied = true;
}

std::vector<uint8_t> Texture::GetRawTextureData() const {
    // The length is width x height x 4 whether or not pixels are stored.
    if (m_rgba.empty()) return std::vector<uint8_t>(size_t(4) * size_t(m_width) * size_t(m_height), 0);
    return m_rgba;
}

void Texture::Resize(int width, int height) {
    CheckSize(width, height);
    m_width = width;
    m_height = height;
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_rgba);
    m_unapplied = true;
}

void Texture::Apply() {
    ++m_applyCount;
    m_unapplied = false;
}

void Texture::ReleaseData() {
    // Width and height stay, so later reads inside them give transparent black.
    std::vector<uint8_t>().swap(m_rgba);
}

namespace {

// PNG rows run top to bottom; a texture's bottom to top.
void FlipRows(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, int width, int height) {
    const size_t row = size_t(4) * size_t(width);
    to.resize(from.size());
    // With height 3, row 0 is taken from source row 2, row 1 from row 1 and row 2 from row 0. The
    // two vectors must be different objects, or rows would be overwritten before they are copied.
    for (int y = 0; y < height; ++y)
        std::copy_n(from.begin() + std::ptrdiff_t(row * size_t(height - 1 - y)), row,
                    to.begin() + std::ptrdiff_t(row * size_t(y)));
}

}  // namespace

void Texture::LoadImage(std::string_view bytes) {
    // Decoded into a local image first, so a throw here comes before any member changes.
    PngImage img = DecodePng(bytes, kMaxSize);
    FlipRows(img.rgba, m_rgba, img.width, img.height);
    m_width = img.width;
    m_height = img.height;
    m_unapplied = true;
}

std::string Texture::EncodeToPNG() const {
    PngImage img;
    img.width = m_width;
    img.height = m_height;
    if (m_rgba.empty()) {
        img.rgba.assign(size_t(4) * size_t(m_width) * size_t(m_height), 0);  // never written: transparent
    } else {
        FlipRows(m_rgba, img.rgba, m_width, m_height);
    }
    return EncodePng(img);
}

void Texture::Internal_Read(std::string payload) {
    if (IsPng(payload)) {
        LoadImage(payload);
        // LoadImage raises the flag, so it is lowered afterwards: a texture read as an asset has
        // no changes waiting for Apply().
        m_unapplied = false;
        return;
    }
    RecordValues v(payload, {"width", "height"});
    m_width = v.Int("width", 0, 0, kMaxSize);
    m_height = v.Int("height", 0, 0, kMaxSize);
    // A record carries no pixels, and the empty array stands for them without using memory until
    // the first write.
    m_rgba.clear();
}

}  // namespace engine
