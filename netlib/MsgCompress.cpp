/*
 * Compresses and expands single messages in gzip format with zlib. Each thread reuses its own pair
 * of streams, so calls share no stream state, and the reset at the start of a call also clears
 * what an earlier failed call left behind. zlib failures are thrown as std::runtime_error.
 */
#include "netlib/MsgCompress.h"

#include <zlib.h>

#include <stdexcept>

#include "engine/TypeRegistry.h"

namespace SimpleNetCore {

namespace {
// One deflate and one inflate stream per thread, reset for every message, so
// a message does not pay for setting up (and freeing) the stream's tables.
struct DeflateStream {
    z_stream zs{};
    bool ok = false;
    // Adding 16 to MAX_WBITS selects the gzip header and trailer instead of zlib's; the inflate
    // side must match.
    DeflateStream() { ok = deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~DeflateStream() {
        if (ok) deflateEnd(&zs);
    }
};
struct InflateStream {
    z_stream zs{};
    bool ok = false;
    InflateStream() { ok = inflateInit2(&zs, 16 + MAX_WBITS) == Z_OK; }
    ~InflateStream() {
        if (ok) inflateEnd(&zs);
    }
};
}  // namespace

std::vector<uint8_t> MsgCompressGzip::Compress(std::span<const uint8_t> bytes) {
    thread_local DeflateStream t_stream;
    if (!t_stream.ok) throw std::runtime_error("gzip: deflateInit2 failed");
    z_stream& zs = t_stream.zs;
    deflateReset(&zs);
    // deflateBound covers the worst case, so one deflate call with Z_FINISH can complete the
    // stream.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(bytes.size())) + 32);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = uInt(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    int rc = deflate(&zs, Z_FINISH);
    size_t n = size_t(zs.next_out - out.data());
    if (rc != Z_STREAM_END) throw std::runtime_error("gzip: deflate failed");
    out.resize(n);
    return out;
}

std::vector<uint8_t> MsgCompressGzip::Decompress(std::span<const uint8_t> bytes) {
    thread_local InflateStream t_stream;
    if (!t_stream.ok) throw std::runtime_error("gzip: inflateInit2 failed");
    z_stream& zs = t_stream.zs;
    inflateReset(&zs);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = uInt(bytes.size());
    std::vector<uint8_t> out;
    uint8_t chunk[4096];
    int rc;
    // The inflated size is not known beforehand, so output is gathered in chunks: 10000 bytes
    // arrive as 4096, 4096 and 1808.
    do {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Empty input ends here as well, since inflate reports Z_BUF_ERROR when it can make no
        // progress.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            std::string msg = zs.msg ? zs.msg : "invalid gzip data";
            throw std::runtime_error("gzip: " + msg);
        }
        size_t got = sizeof chunk - zs.avail_out;
        // Tested before the insert, so out stays within the limit however far a small input
        // expands.
        if (out.size() + got > MaxInflatedSize) {
            throw std::runtime_error("gzip: inflated data exceeds " + std::to_string(MaxInflatedSize) + " bytes");
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) throw std::runtime_error("gzip: unexpected end of data");
    } while (rc != Z_STREAM_END);
    return out;
}

}  // namespace SimpleNetCore
