/*
 * Paints the UI draw list with cairo and pango onto an in-memory surface, then either converts the
 * pixels to straight RGBA or writes them to a PNG. Both public entry points go through drawAll,
 * which starts from black, sets up each item's clip and hands it to drawText or drawImage. Items
 * blend over what is already there, so list order decides what covers what, and drawText even
 * reads the pixels painted so far to choose its outline. Screen rects are flipped vertically on
 * the way to picture coordinates.
 */
#include "engine/ui/ScreenCapture.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

namespace {

// Owns the image surface and its drawing context and releases both at scope end. It must not be
// copied, as both copies would destroy the same handles. The surface is declared before the
// context because members are initialized in that order and the context is created from it.
struct Surface {
    cairo_surface_t* s;
    cairo_t* cr;
    Surface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(s)) {}
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
};

// Screen rects have their origin lower-left; the picture's is upper-left.
void rectPath(cairo_t* cr, const Rect& r, int height) {
    cairo_rectangle(cr, r.x, height - (r.y + r.height), r.width, r.height);
}

void setColor(cairo_t* cr, Color c, float alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f));
}

float luminance(float r, float g, float b) { return 0.3f * r + 0.59f * g + 0.11f * b; }

// The caller owns the returned description and must free it. The absolute size is in pixels,
// scaled to pango's units, and is held to at least 1 so that tiny or zero sizes still give a
// usable font.
PangoFontDescription* fontOf(double size, FontStyle style) {
    PangoFontDescription* font = pango_font_description_from_string(ScreenCapture::fontFamily.c_str());
    pango_font_description_set_absolute_size(font, std::max(1.0, size) * PANGO_SCALE);
    if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    return font;
}

// The mean luminance of what is drawn so far in a box of the picture.
float backgroundLuminance(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_surface_t* s = cairo_get_target(cr);
    // Cairo may hold back pending drawing; without the flush the bytes read below could be out of
    // date.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // The box is cut to the picture and widened to take in partly covered pixels: x from 10.4 to
    // 12.2 reads columns 10, 11 and 12. A box wholly outside leaves nothing to count and yields 0.
    const int ax = std::clamp(int(x0), 0, w), bx = std::clamp(int(x1 + 1), 0, w);
    const int ay = std::clamp(int(y0), 0, h), by = std::clamp(int(y1 + 1), 0, h);
    double sum = 0;
    int n = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            uint32_t p;
            std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            sum += luminance(float((p >> 16) & 0xff), float((p >> 8) & 0xff), float(p & 0xff)) / 255.0f;
            ++n;
        }
    return n ? float(sum / n) : 0.0f;
}

// The name of a sprite or texture without pixels, in small type in the
// upper-left corner of its box.
void drawName(cairo_t* cr, const std::string& name, const Rect& r, int height, float fillLum, float alpha) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = fontOf(9, FontStyle::Normal);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, name.c_str(), -1);
    // Leaves 2 pixels free on either side; a longer name is cut with an ellipsis.
    pango_layout_set_width(layout, int((r.width - 4) * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    const float v = fillLum > 0.45f ? 0.15f : 0.85f;
    cairo_set_source_rgba(cr, v, v, v, std::clamp(0.7f * alpha, 0.0f, 1.0f));
    cairo_move_to(cr, r.x + 2, height - (r.y + r.height) + 1);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

void drawImage(cairo_t* cr, const UIDrawItem& it, int height) {
    auto* image = dynamic_cast<Image*>(it.graphic);
    Color c = it.graphic->drawColor();
    const float alpha = std::clamp(c.a * it.groupAlpha, 0.0f, 1.0f);
    std::string name;
    if (image) name = image->sprite();
    // A graphic is handled even if it is neither kind of image: the name stays empty and it
    // becomes a plain rectangle.
    if (auto* raw = dynamic_cast<RawImage*>(it.graphic)) name = raw->texture();
    // A picture without pixels: a mid-tone of its tint, so that light and
    // dark labels both read on it.
    const bool placeholder = !name.empty();
    if (placeholder) {
        // Squeezes each channel from 0..1 into 0.1..0.55, so a white tint becomes 0.55 grey and a
        // black one 0.1.
        c.r = 0.1f + 0.45f * c.r;
        c.g = 0.1f + 0.45f * c.g;
        c.b = 0.1f + 0.45f * c.b;
    }
    Rect r = it.rect;
    if (image && image->type() == ImageType::Filled) {
        const float f = image->fillAmount();
        switch (image->m_fillMethod) {
            case FillMethod::Horizontal:
                // Origin 1 keeps the far edge fixed: x 100, width 200 and fill 0.25 become x 250
                // and width 50. The shift has to come before the width is scaled, since it uses
                // the full width.
                if (image->m_fillOrigin == 1) r.x += r.width * (1 - f);
                r.width *= f;
                break;
            case FillMethod::Vertical:
                if (image->m_fillOrigin == 1) r.y += r.height * (1 - f);
                r.height *= f;
                break;
            default: {
                const double cx = r.x + r.width / 2, cy = height - (r.y + r.height / 2);
                // The larger side exceeds half the diagonal, so the arc passes outside the corners
                // and the clip to the rect gives the wedge its outer edge.
                const double radius = std::max(r.width, r.height);
                // Starts at the top. With y pointing down, positive cairo angles turn clockwise,
                // so a clockwise fill of 0.25 covers the upper-right quarter.
                const double start = -G_PI / 2, sweep = 2 * G_PI * f * (image->m_fillClockwise ? 1 : -1);
                cairo_save(cr);
                rectPath(cr, r, height);
                cairo_clip(cr);
                cairo_move_to(cr, cx, cy);
                if (sweep >= 0)
                    cairo_arc(cr, cx, cy, radius, start, start + sweep);
                else
                    cairo_arc_negative(cr, cx, cy, radius, start, start + sweep);
                cairo_close_path(cr);
                setColor(cr, c, it.groupAlpha);
                cairo_fill(cr);
                cairo_restore(cr);
                // A wedge ends here, without the border and name that the other placeholders get.
                return;
            }
        }
    }
    rectPath(cr, r, height);
    setColor(cr, c, it.groupAlpha);
    cairo_fill(cr);
    if (!placeholder || alpha <= 0.05f) return;
    const float lum = luminance(c.r, c.g, c.b);
    // Picks a border tone that contrasts with the fill: dark on lighter fills, light on darker
    // ones.
    const double edge = lum > 0.3f ? 0.1 : 0.75;
    // A stroke is centred on its path, so the half-pixel inset puts a one-pixel line squarely on
    // the pixels when the rect has whole coordinates. The max keeps very small rects from getting
    // a negative size.
    cairo_rectangle(cr, r.x + 0.5, height - (r.y + r.height) + 0.5, std::max(0.0f, r.width - 1), std::max(0.0f, r.height - 1));
    cairo_set_source_rgba(cr, edge, edge, edge, 0.6 * alpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (r.width >= 24 && r.height >= 12) drawName(cr, name, r, height, lum, alpha);
}

// Each glyph drawn in its quad of the text's mesh; where the picture below
// is close to the text's colour, with a thin outline of the opposite tone.
void drawText(cairo_t* cr, const UIDrawItem& it, int height) {
    // The cast relies on drawAll sending only Text graphics here.
    auto* text = static_cast<Text*>(it.graphic);
    // Has to come before the mesh and the layout are read below, so that they match the text's
    // present state.
    text->UpdateMesh();
    const Color c = text->drawColor();
    const float alpha = std::clamp(c.a * it.groupAlpha, 0.0f, 1.0f);
    if (alpha <= 0) return;
    const std::vector<UIVertex>& mesh = text->mesh();
    const TextGenerator& layout = text->cachedTextGenerator();
    const std::u32string chars = ToCodePoints(text->plainText());
    // Characters of the lines that fit the height.
    size_t limit = std::min(chars.size(), mesh.size() / 6);
    const size_t visible = text->visibleLines().size();
    // The first line that is not shown marks where drawing stops; its start index can only lower
    // the limit.
    if (visible < layout.lines().size()) limit = std::min(limit, size_t(std::max(0, layout.lines()[visible].startCharIdx)));
    Rect local{0, 0, 0, 0};
    if (auto* rt = dynamic_cast<RectTransform*>(text->transform())) local = rt->rect();
    // Scale from the text's own units to screen pixels. A local rect from -50 to 50 shown 200
    // pixels wide at x 200 has scale 2, so a vertex at -40 lands at 200 + 10 * 2 = 220. An empty
    // local rect falls back to 1.
    const double sx = local.width > 0 ? it.rect.width / local.width : 1.0;
    const double sy = local.height > 0 ? it.rect.height / local.height : 1.0;
    PangoLayout* glyph = pango_cairo_create_layout(cr);
    PangoFontDescription* font = fontOf(text->fontSize() * sy, text->m_fontStyle);
    pango_layout_set_font_description(glyph, font);
    const float textLum = luminance(c.r, c.g, c.b);
    for (size_t k = 0; k < limit; ++k) {
        if (chars[k] == U' ' || chars[k] == U'\n' || chars[k] == U'\t') continue;
        float x0 = mesh[k * 6].position.x, x1 = x0, y0 = mesh[k * 6].position.y, y1 = y0;
        for (size_t v = k * 6; v < k * 6 + 6; ++v) {
            x0 = std::min(x0, mesh[v].position.x);
            x1 = std::max(x1, mesh[v].position.x);
            y0 = std::min(y0, mesh[v].position.y);
            y1 = std::max(y1, mesh[v].position.y);
        }
        // From the text's own space to picture pixels (y down).
        const double px0 = it.rect.x + (x0 - local.x) * sx, px1 = it.rect.x + (x1 - local.x) * sx;
        // The flip swaps the ends: the highest local y becomes the smaller picture y.
        const double py0 = height - (it.rect.y + (y1 - local.y) * sy), py1 = height - (it.rect.y + (y0 - local.y) * sy);
        const std::string one = FromCodePoints(std::u32string(1, chars[k]));
        pango_layout_set_text(glyph, one.c_str(), -1);
        int gw = 0, gh = 0;
        pango_layout_get_pixel_size(glyph, &gw, &gh);
        // Centres the glyph's box in its quad, since the font used here need not have the same
        // metrics as the one that laid out the mesh.
        cairo_move_to(cr, (px0 + px1) / 2 - gw / 2.0, (py0 + py1) / 2 - gh / 2.0);
        const float below = backgroundLuminance(cr, px0, py0, px1, py1);
        // Measured before this glyph is painted. White text over a background of 0.7 differs by
        // only 0.3 and gets a black outline; over 0.5 it is drawn plain.
        if (std::fabs(below - textLum) < 0.4f) {
            const double o = textLum > 0.5f ? 0.0 : 1.0;
            pango_cairo_layout_path(cr, glyph);
            cairo_set_source_rgba(cr, o, o, o, alpha);
            cairo_set_line_width(cr, std::max(1.5, text->fontSize() * sy / 8));
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // Keeps the path for the fill that follows. The fill covers the inner half of the
            // stroke, so a 24-pixel font with a stroke of 3 shows about 1.5 pixels of outline.
            cairo_stroke_preserve(cr);
            setColor(cr, c, it.groupAlpha);
            cairo_fill(cr);
        } else {
            setColor(cr, c, it.groupAlpha);
            pango_cairo_show_layout(cr, glyph);
        }
    }
    pango_font_description_free(font);
    g_object_unref(glyph);
}

}  // namespace

uint32_t CapturedImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Widening to size_t before multiplying keeps the index of a large picture from overflowing
    // int. At width 10, pixel (2, 1) starts at byte 48.
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 | uint32_t(rgba[i + 2]) << 8 | rgba[i + 3];
}

namespace {

void drawAll(cairo_t* cr, int height) {
    // An opaque black base gives every later blend and luminance reading a defined background.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const UIDrawItem& it : UIDrawList::Build()) {
        if (it.hidden || it.groupAlpha <= 0) continue;
        // Paired with the restore below, so one item's clip does not carry over to the next.
        cairo_save(cr);
        if (it.clipped && it.graphic->DrawsOutsideParentMask()) {
            // Everything but the mask's rectangle.
            cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(cairo_get_target(cr)), height);
            rectPath(cr, it.clip, height);
            // With the even-odd rule, points inside both rectangles count twice and drop out,
            // which leaves the area around the mask.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
            // Back to the default rule, so that the item's own fills are not affected by the one
            // used for the clip.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        } else if (it.clipped) {
            rectPath(cr, it.clip, height);
            cairo_clip(cr);
        }
        if (dynamic_cast<Text*>(it.graphic))
            drawText(cr, it, height);
        else
            drawImage(cr, it, height);
        cairo_restore(cr);
    }
}

}  // namespace

CapturedImage ScreenCapture::Capture() {
    // At least one pixel each way, so an unset screen size still gives a valid surface.
    const int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
    Surface s(w, h);
    drawAll(s.cr, h);
    cairo_surface_flush(s.s);
    CapturedImage out;
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * size_t(h) * 4);
    const unsigned char* data = cairo_image_surface_get_data(s.s);
    const int stride = cairo_image_surface_get_stride(s.s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Premultiplied native-endian ARGB to straight RGBA.
            uint32_t p;
            // Rows are stepped by the stride, which may be larger than four bytes per pixel. The
            // copy reads the pixel as one native integer, so the shifts below hold for either byte
            // order.
            std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            const uint8_t a = uint8_t(p >> 24);
            // Undoes the premultiplication: a channel of 64 at alpha 128 becomes 64 * 255 / 128 =
            // 127. Alpha 0 gives 0 instead of dividing by zero, and the minimum stops rounding
            // from wrapping past 255.
            auto un = [a](uint32_t v) { return uint8_t(a ? std::min<uint32_t>(255, v * 255 / a) : 0); };
            uint8_t* o = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            o[0] = un((p >> 16) & 0xff);
            o[1] = un((p >> 8) & 0xff);
            o[2] = un(p & 0xff);
            o[3] = a;
        }
    return out;
}

// Renders afresh instead of reusing Capture, because cairo writes its own premultiplied surface
// directly.
bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    const int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
    Surface s(w, h);
    drawAll(s.cr, h);
    const cairo_status_t status = cairo_surface_write_to_png(s.s, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        Debug::LogError("Screen capture: cannot write " + path + ": " + cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace engine
