/*
 * Wraps long texts in a text form that names its compressor, and unwraps them; the base class does
 * the framing and the derived class the byte work.
 */
#include "netfw/MsgCompressBase.h"

#include <stdexcept>

#include "app/Base64.h"
#include "app/ZipUtils.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(MsgCompressBase, void);
MUSEUM_REGISTER_TYPE(MsgCompressGzip, MsgCompressBase);

std::string MsgCompressBase::CompressString(const std::string& msg) {
    if (msg.size() < compressLimit) return msg;
    std::string name = GetCompressType();
    std::string len = std::to_string(name.size());
    // DecompressString reads exactly two digits, so 4 must become "04".
    if (len.size() < 2) len = "0" + len;
    auto packed = CompressBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(msg.data()), msg.size()));
    return len + name + Base64::Encode(packed);
}

std::string MsgCompressBase::DecompressString(const std::string& cMsg) {
    if (cMsg.size() < 2 || !isdigit(static_cast<unsigned char>(cMsg[0])) ||
        !isdigit(static_cast<unsigned char>(cMsg[1])))
        return cMsg;
    // "04gzip" gives n = 4, so the Base64 starts at index 6. The name is skipped without being
    // compared: this object's own DecompressBytes handles the body.
    size_t n = static_cast<size_t>((cMsg[0] - '0') * 10 + (cMsg[1] - '0'));
    if (cMsg.size() < n + 2) return cMsg;
    auto bytes = Base64::Decode(std::string_view(cMsg).substr(n + 2));
    if (!bytes) throw std::runtime_error("The input is not a valid Base-64 string.");
    auto out = DecompressBytes(*bytes);
    return std::string(out.begin(), out.end());
}

std::vector<uint8_t> MsgCompressGzip::CompressBytes(std::span<const uint8_t> bytes) {
    return ZipUtils::CompressBytes(bytes);
}

std::vector<uint8_t> MsgCompressGzip::DecompressBytes(std::span<const uint8_t> bytes) {
    return ZipUtils::DecompressBytes(bytes, c_maxDecompressed);
}
