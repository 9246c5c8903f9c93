#include "engine/ui/ScreenCapture.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace engine {

namespace {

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

void drawLabel(cairo_t* cr, const std::string& text, const Rect& r, int height, Color fill, float alpha) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(ScreenCapture::fontFamily.c_str());
    pango_font_description_set_absolute_size(font, std::clamp(r.height * 0.25, 8.0, 20.0) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    pango_layout_set_width(layout, int(r.width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // Dark text on light fills, light on dark.
    const float lum = 0.3f * fill.r + 0.59f * fill.g + 0.11f * fill.b;
    const float v = lum > 0.5f ? 0.1f : 0.95f;
    cairo_set_source_rgba(cr, v, v, v, std::clamp(0.8f * alpha, 0.0f, 1.0f));
    cairo_move_to(cr, r.x, height - (r.y + r.height / 2) - h / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

void drawImage(cairo_t* cr, const UIDrawItem& it, int height) {
    auto* image = dynamic_cast<Image*>(it.graphic);
    const Color c = it.graphic->drawColor();
    Rect r = it.rect;
    if (image && image->type() == ImageType::Filled) {
        const float f = image->fillAmount();
        switch (image->m_fillMethod) {
            case FillMethod::Horizontal:
                if (image->m_fillOrigin == 1) r.x += r.width * (1 - f);
                r.width *= f;
                break;
            case FillMethod::Vertical:
                if (image->m_fillOrigin == 1) r.y += r.height * (1 - f);
                r.height *= f;
                break;
            default: {
                const double cx = r.x + r.width / 2, cy = height - (r.y + r.height / 2);
                const double radius = std::max(r.width, r.height);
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
                return;
            }
        }
    }
    rectPath(cr, r, height);
    setColor(cr, c, it.groupAlpha);
    cairo_fill(cr);
    std::string name;
    if (image) name = image->sprite();
    if (auto* raw = dynamic_cast<RawImage*>(it.graphic)) name = raw->texture();
    if (!name.empty() && r.width >= 8 && r.height >= 8 && c.a * it.groupAlpha > 0.05f) {
        rectPath(cr, r, height);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35 * c.a * it.groupAlpha);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        drawLabel(cr, name, r, height, c, c.a * it.groupAlpha);
    }
}

void drawText(cairo_t* cr, const UIDrawItem& it, int height) {
    auto* text = static_cast<Text*>(it.graphic);
    const Color c = text->drawColor();
    const auto lines = text->visibleLines();
    if (lines.empty()) return;
    const float lineH = text->lineHeight();
    const Rect& r = it.rect;
    const int anchor = static_cast<int>(text->alignment());
    const int col = anchor % 3, row = anchor / 3;
    const float blockH = lineH * float(lines.size());
    float top = r.y + r.height;  // upper edge, screen units
    if (row == 1) top = r.y + r.height / 2 + blockH / 2;
    if (row == 2) top = r.y + blockH;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(ScreenCapture::fontFamily.c_str());
    pango_font_description_set_absolute_size(font, std::max(1, text->fontSize()) * PANGO_SCALE);
    if (text->m_fontStyle == FontStyle::Bold || text->m_fontStyle == FontStyle::BoldAndItalic)
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    if (text->m_fontStyle == FontStyle::Italic || text->m_fontStyle == FontStyle::BoldAndItalic)
        pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(layout, font);
    setColor(cr, c, it.groupAlpha);
    for (size_t i = 0; i < lines.size(); ++i) {
        const float w = TextMetrics::LineWidth(lines[i], text->fontSize());
        float x = r.x;
        if (col == 1) x = r.x + (r.width - w) / 2;
        if (col == 2) x = r.x + r.width - w;
        pango_layout_set_text(layout, lines[i].c_str(), -1);
        int pw = 0, ph = 0;
        pango_layout_get_pixel_size(layout, &pw, &ph);
        const float lineTop = top - lineH * float(i);
        cairo_move_to(cr, x, height - lineTop + (lineH - ph) / 2);
        pango_cairo_show_layout(cr, layout);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
}

}  // namespace

uint32_t CapturedImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 | uint32_t(rgba[i + 2]) << 8 | rgba[i + 3];
}

namespace {

void drawAll(cairo_t* cr, int height) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const UIDrawItem& it : UIDrawList::Build()) {
        if (it.hidden || it.groupAlpha <= 0) continue;
        cairo_save(cr);
        if (it.clipped && it.graphic->DrawsOutsideParentMask()) {
            // Everything but the mask's rectangle.
            cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(cairo_get_target(cr)), height);
            rectPath(cr, it.clip, height);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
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
            std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
            const uint8_t a = uint8_t(p >> 24);
            auto un = [a](uint32_t v) { return uint8_t(a ? std::min<uint32_t>(255, v * 255 / a) : 0); };
            uint8_t* o = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            o[0] = un((p >> 16) & 0xff);
            o[1] = un((p >> 8) & 0xff);
            o[2] = un(p & 0xff);
            o[3] = a;
        }
    return out;
}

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
