/*
 * Converts between PNG bytes and tightly packed straight RGBA, using cairo for the codec and
 * in-memory callbacks in place of files. Decoding checks the header size first, lets cairo decode,
 * repaints the result into one known pixel format and then undoes the alpha premultiplication.
 * Encoding runs the other way: premultiply into a cairo surface, then stream it out. Failures are
 * reported as exceptions.
 */
#include "engine/PngImage.h"

#include <cairo.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

uint32_t BigEndian32(std::string_view b, size_t at) {
    // The caller guarantees four bytes from `at`. Going through uint8_t stops a byte such as 0x89
    // from sign-extending into the higher bits.
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

struct Reader {
    std::string_view bytes;
    size_t at = 0;
};

cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    // All or nothing: a short read is an error. `at` never passes the end, so the subtraction
    // cannot wrap.
    if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Frees the surface on every exit, including throws. Cairo reports creation failure through the
// surface status, not a null pointer, so callers check the status.
struct SurfaceOwner {
    cairo_surface_t* s;
    ~SurfaceOwner() { if (s) cairo_surface_destroy(s); }
};

}  // namespace

bool IsPng(std::string_view bytes) { return bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view(kSignature, 8); }

void PngSize(std::string_view bytes, int maxSide, int& width, int& height) {
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
    if (!IsPng(bytes) || bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
        throw std::runtime_error("not a PNG image");
    // Offsets: 8 signature + 4 length + 4 type = 16 for the width, 20 for the height, 24 bytes in
    // all. Comparing as unsigned rejects values too big for int before the casts.
    const uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
    if (w < 1 || h < 1 || w > uint32_t(maxSide) || h > uint32_t(maxSide))
        throw std::runtime_error("PNG image of " + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels (each side must be 1.." + std::to_string(maxSide) + ")");
    width = int(w);
    height = int(h);
}

PngImage DecodePng(std::string_view bytes, int maxSide) {
    PngImage out;
    // Runs before cairo sees the data, so an oversized image is refused before its pixels are
    // allocated.
    PngSize(bytes, maxSide, out.width, out.height);
    Reader reader{bytes};
    SurfaceOwner loaded{cairo_image_surface_create_from_png_stream(ReadChunk, &reader)};
    if (cairo_surface_status(loaded.s) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("PNG image cannot be decoded: ") +
                                 cairo_status_to_string(cairo_surface_status(loaded.s)));
    if (cairo_image_surface_get_width(loaded.s) != out.width || cairo_image_surface_get_height(loaded.s) != out.height)
        throw std::runtime_error("PNG image cannot be decoded: size differs from its header");

    // Whatever format cairo chose, paint it onto premultiplied ARGB32.
    SurfaceOwner argb{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height)};
    if (cairo_surface_status(argb.s) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("PNG image: out of memory");
    cairo_t* cr = cairo_create(argb.s);
    // SOURCE copies colour and alpha as they are instead of blending with the destination.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, loaded.s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(argb.s);

    const unsigned char* data = cairo_image_surface_get_data(argb.s);
    const int stride = cairo_image_surface_get_stride(argb.s);
    out.rgba.resize(size_t(4) * size_t(out.width) * size_t(out.height));
    uint8_t* dst = out.rgba.data();
    for (int y = 0; y < out.height; ++y) {
        // Cairo may pad its rows, so the source advances by stride while the output has no gaps.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < out.width; ++x, dst += 4) {
            const uint32_t p = row[x];
            // ARGB32 is a native-endian word with alpha in the top byte; shifts work on either
            // byte order.
            const uint32_t a = p >> 24;
            // Divides by alpha with rounding: c = 64, a = 128 gives (16320 + 64) / 128 = 128. Zero
            // alpha gives black and avoids dividing by zero.
            const auto straight = [a](uint32_t c) { return uint8_t(a == 0 ? 0 : (c * 255 + a / 2) / a); };
            dst[0] = straight((p >> 16) & 0xff);
            dst[1] = straight((p >> 8) & 0xff);
            dst[2] = straight(p & 0xff);
            dst[3] = uint8_t(a);
        }
    }
    return out;
}

std::string EncodePng(const PngImage& image) {
    // The exact size match is what keeps the copy loop inside the pixel buffer.
    if (image.width < 1 || image.height < 1 ||
        image.rgba.size() != size_t(4) * size_t(image.width) * size_t(image.height))
        throw std::invalid_argument("PNG image of " + std::to_string(image.width) + " x " +
                                    std::to_string(image.height) + " pixels cannot be encoded");
    SurfaceOwner argb{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height)};
    if (cairo_surface_status(argb.s) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("PNG image: out of memory");
    cairo_surface_flush(argb.s);
    unsigned char* data = cairo_image_surface_get_data(argb.s);
    const int stride = cairo_image_surface_get_stride(argb.s);
    const uint8_t* src = image.rgba.data();
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < image.width; ++x, src += 4) {
            const uint32_t a = src[3];
            // Rounded premultiply: c = 128, a = 128 gives (16384 + 127) / 255 = 64, which
            // DecodePng turns back into 128.
            const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(src[0]) << 16) | (pre(src[1]) << 8) | pre(src[2]);
        }
    }
    // Tells cairo that the pixels were changed outside its own drawing calls.
    cairo_surface_mark_dirty(argb.s);
    std::string out;
    const cairo_status_t status = cairo_surface_write_to_png_stream(argb.s, WriteChunk, &out);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("PNG image cannot be encoded: ") + cairo_status_to_string(status));
    return out;
}

}  // namespace engine
