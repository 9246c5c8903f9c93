/*
 * Builds the whole byte stream for one text in memory, or gives nothing when the text cannot be
 * represented.
 */
#include "app/ByteTool.h"

#include "app/TextEncoding.h"

namespace {
// Lowest byte first on any host, because it shifts instead of copying memory: 1 gives 01 00 00 00.
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
}  // namespace

std::optional<std::vector<std::uint8_t>> ByteTool::Object2Bytes(std::string_view text) {
    // The length prefix holds at most 31 bits.
    if (!TextEncoding::IsValidUtf8(text) || text.size() > 0x7FFFFFFF) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(17 + 10 + text.size() + 1);
    out.push_back(0x00);
    PutInt32(out, 1);   // root id
    PutInt32(out, -1);  // header id
    PutInt32(out, 1);   // major version
    PutInt32(out, 0);   // minor version
    out.push_back(0x06);
    PutInt32(out, 1);   // object id
    auto len = static_cast<std::uint32_t>(text.size());
    // Seven bits a group, lowest first, with the high bit set while more follow: 300 gives AC 02.
    // An empty text still writes one 00.
    do {
        std::uint8_t group = len & 0x7F;
        len >>= 7;
        out.push_back(len ? (group | 0x80) : group);
    } while (len);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0x0B);
    return out;
}
