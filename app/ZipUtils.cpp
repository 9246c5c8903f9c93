/*
 * Compresses bytes to gzip and back with zlib, and wraps both directions for text by carrying the
 * gzip data as Base64. Compression runs in one call into a buffer sized in advance, while
 * decompression goes block by block under a caller-given output limit. Failures are thrown as
 * std::runtime_error, after the zlib stream has been closed if it was opened.
 */
#include "app/ZipUtils.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

#include "app/Base64.h"
#include "app/TextEncoding.h"

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32K window, gzip wrapper only
constexpr size_t kBlock = 4096;

std::string ZlibMessage(const z_stream& zs, int code) {
    if (zs.msg) return zs.msg;
    const char* s = zError(code);
    return s ? s : "zlib error";
}

}  // namespace

std::vector<std::uint8_t> ZipUtils::CompressBytes(std::span<const std::uint8_t> bytes) {
    // zlib counts input in uInt, so a larger size would be cut short by the cast below.
    if (bytes.size() > std::numeric_limits<uInt>::max()) throw std::runtime_error("input too large");
    // Zeroing leaves the allocator fields null, which makes zlib use its default ones.
    z_stream zs{};
    int rc = deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) throw std::runtime_error(ZlibMessage(zs, rc));
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete;
    // the buffer is trimmed to total_out afterwards.
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(bytes.size())));
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    rc = deflate(&zs, Z_FINISH);
    // The message is copied while the stream is open, and the throw waits until deflateEnd has
    // released its state.
    std::string message = rc == Z_STREAM_END ? std::string() : ZlibMessage(zs, rc);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error(message);
    return out;
}

std::vector<std::uint8_t> ZipUtils::DecompressBytes(std::span<const std::uint8_t> gzip, size_t maxOutput) {
    if (gzip.size() > std::numeric_limits<uInt>::max()) throw std::runtime_error("input too large");
    z_stream zs{};
    int rc = inflateInit2(&zs, kGzipWindowBits);
    if (rc != Z_OK) throw std::runtime_error(ZlibMessage(zs, rc));
    zs.next_in = const_cast<Bytef*>(gzip.data());
    zs.avail_in = static_cast<uInt>(gzip.size());
    std::vector<std::uint8_t> out;
    std::uint8_t block[kBlock];
    std::string error;
    for (;;) {
        zs.next_out = block;
        zs.avail_out = kBlock;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ended inside the stream.
            error = rc == Z_BUF_ERROR ? std::string("unexpected end of gzip data") : ZlibMessage(zs, rc);
            break;
        }
        size_t got = kBlock - zs.avail_out;
        // out never exceeds maxOutput, so the subtraction cannot wrap, whereas adding the sizes
        // could. With a limit of 5000, a first full block leaves 904, and a second full block is
        // refused before it is stored.
        if (got > maxOutput - out.size()) {
            error = "gzip data expands beyond " + std::to_string(maxOutput) + " bytes";
            break;
        }
        out.insert(out.end(), block, block + got);
        // Tested after the insert, because the call that ends the stream may also deliver the last
        // bytes.
        if (rc == Z_STREAM_END) break;
    }
    inflateEnd(&zs);
    if (!error.empty()) throw std::runtime_error(error);
    return out;
}

std::string ZipUtils::CompressString(std::string_view text) {
    auto gz = CompressBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return Base64::Encode(gz);
}

std::string ZipUtils::DecompressString(std::string_view base64, size_t maxOutput) {
    auto gz = Base64::Decode(base64);
    if (!gz) throw std::runtime_error("not Base64 text");
    auto bytes = DecompressBytes(*gz, maxOutput);
    std::string text(bytes.begin(), bytes.end());
    // The decompressed bytes can be anything, so they are checked before being returned as text.
    if (!TextEncoding::IsValidUtf8(text)) throw std::runtime_error("not UTF-8 text");
    return text;
}
