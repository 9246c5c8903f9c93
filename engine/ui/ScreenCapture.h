#pragma once
// The screen as a picture: draws the canvases in their order (UIDrawList)
// into an image of the screen's size: plain images as rectangles in their
// colour; a sprite or texture without pixels as a mid-tone of its tint with a
// thin border and its name in small type; texts glyph by glyph in a real
// font (CJK included) at the quads of their mesh, outlined where the picture
// below is close to their colour; every colour's alpha blending, masks
// clipping, canvas groups fading. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An RGBA picture, rows top to bottom.
struct CapturedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // The pixel at (x, y) from the top-left, as 0xRRGGBBAA; 0 outside.
    uint32_t Pixel(int x, int y) const;
};

class ScreenCapture {
public:
    // Draws the screen now.
    static CapturedImage Capture();
    // Draws the screen into a PNG file; false (and an error log) on failure.
    static bool CaptureScreenshot(const std::string& path);
    // The font family texts are drawn in.
    static inline std::string fontFamily = "WenQuanYi Micro Hei";
};

}  // namespace engine
