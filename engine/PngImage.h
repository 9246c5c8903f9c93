#pragma once
// PNG decoding for textures (cairo stays inside PngImage.cpp). Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // straight (not premultiplied) RGBA, top row first
};

// True when the bytes start with the PNG signature.
bool IsPng(std::string_view bytes);
// Width and height from the header, without decoding; std::runtime_error for
// bytes that are no PNG or a side outside 1..maxSide.
void PngSize(std::string_view bytes, int maxSide, int& width, int& height);
// The whole image; std::runtime_error naming the reason (no PNG, a side
// outside 1..maxSide, corrupt data).
PngImage DecodePng(std::string_view bytes, int maxSide);
// PNG bytes of `image` (straight RGBA, top row first); std::invalid_argument
// for a side below 1 or pixels that do not match the size.
std::string EncodePng(const PngImage& image);

}  // namespace engine
