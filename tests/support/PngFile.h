#pragma once
// PNG files for tests, written from the format's description (zlib only), so
// that the engine's decoder is checked against an independent writer.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A PNG of 8-bit RGBA rows, top row first, written from the format's
// description (no filter, one IDAT chunk); no pixel rows for empty data.
inline std::string MakePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgbaTopFirst) {
    const auto be32 = [](std::string& s, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xff));
    };
    const auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);
    std::string raw;
    for (uint32_t y = 0; !rgbaTopFirst.empty() && y < height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(rgbaTopFirst.data()) + size_t(y) * width * 4, size_t(width) * 4);
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    packed.resize(size);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace testsupport
