/*
 * Writes and reads a bundle as one byte string: signature, version, bundle name, asset count, an
 * index record per asset, the payloads back to back, then a 16-byte hash of everything before it.
 * Encode builds that order with the put helpers and Decode walks it through a Reader, so the two
 * must change together. Payload offsets are not stored; Decode derives them by adding up the
 * sizes. Decode returns only the index and copies no payload, so a caller still needs the file
 * bytes to get at the assets.
 */
#include "engine/AssetBundleFile.h"

#include <cstring>

namespace engine {
namespace {

// Stores the low byte first whatever the machine's byte order, which Reader::Number undoes: 258
// becomes the bytes 02 01 00 00.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The length is narrowed to 32 bits, so it has to be checked against a cap first, as Encode does
// for each name and type.
void putText(std::string& out, const std::string& s) {
    putU32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

// Reads the body of a bundle file; every read is checked against what is left.
class Reader {
public:
    Reader(std::string_view body, size_t pos) : m_body(body), m_pos(pos) {}
    // The position must never pass the end of the body, or this unsigned subtraction would wrap to
    // a huge count. Each read therefore checks before it advances.
    size_t left() const { return m_body.size() - m_pos; }
    size_t pos() const { return m_pos; }

    uint32_t U32(const std::string& what) { return static_cast<uint32_t>(Number(4, what)); }
    uint64_t U64(const std::string& what) { return Number(8, what); }

    // A length-prefixed text of at most `cap` bytes.
    std::string Text(const std::string& what, uint32_t cap) {
        const uint32_t n = U32(what + " length");
        if (n > cap)
            throw BundleFormatError(what + " length " + std::to_string(n) + " is over the cap of " +
                                    std::to_string(cap) + " bytes");
        if (n > left())
            throw BundleFormatError(what + " length " + std::to_string(n) + " is past the end of the file (" +
                                    std::to_string(left()) + " bytes left, truncated)");
        std::string s(m_body.substr(m_pos, n));
        m_pos += n;
        return s;
    }

private:
    uint64_t Number(int bytes, const std::string& what) {
        if (left() < static_cast<size_t>(bytes))
            throw BundleFormatError("the file ends inside the " + what + " (truncated)");
        uint64_t v = 0;
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
        // higher bits, and widening to 64 bits first allows shifts of up to 56.
        for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(m_body[m_pos + i])) << (8 * i);
        m_pos += static_cast<size_t>(bytes);
        return v;
    }

    std::string_view m_body;
    size_t m_pos;
};

constexpr size_t kHeaderBytes = sizeof(AssetBundleFile::kMagic) + 4;
constexpr size_t kTrailerBytes = 16;
// The smallest possible index record: two length prefixes and a payload size, 16 bytes with both
// texts empty.
constexpr size_t kMinEntryBytes = 4 + 4 + 8;

}  // namespace

std::string AssetBundleFile::Encode(const std::string& bundleName, const std::vector<AssetSource>& assets) {
    if (bundleName.empty() || bundleName.size() > kMaxNameBytes)
        throw BundleFormatError("bundle name must have 1 to " + std::to_string(kMaxNameBytes) + " bytes");
    if (assets.size() > kMaxAssets)
        throw BundleFormatError("a bundle holds at most " + std::to_string(kMaxAssets) + " assets");
    std::string out(kMagic, sizeof(kMagic));
    putU32(out, kVersion);
    putText(out, bundleName);
    putU32(out, static_cast<uint32_t>(assets.size()));
    uint64_t total = 0;
    for (const auto& a : assets) {
        if (a.name.empty() || a.name.size() > kMaxNameBytes)
            throw BundleFormatError("asset name must have 1 to " + std::to_string(kMaxNameBytes) + " bytes");
        if (a.type.empty() || a.type.size() > kMaxTypeBytes)
            throw BundleFormatError("asset type of " + a.name + " must have 1 to " + std::to_string(kMaxTypeBytes) +
                                    " bytes");
        if (a.payload.size() > kMaxPayloadBytes)
            throw BundleFormatError("asset " + a.name + " is over the cap of " + std::to_string(kMaxPayloadBytes) +
                                    " bytes");
        // Only sizes are summed here, because the payloads follow the whole index; the file cap is
        // then tested before any payload is copied.
        total += a.payload.size();
        putText(out, a.name);
        putText(out, a.type);
        putU64(out, a.payload.size());
    }
    if (out.size() + total + kTrailerBytes > kMaxFileBytes)
        throw BundleFormatError("bundle " + bundleName + " is over the cap of " + std::to_string(kMaxFileBytes) +
                                " bytes");
    out.reserve(out.size() + total + kTrailerBytes);
    for (const auto& a : assets) out += a.payload;
    // The hash must be taken before it is appended, since Decode computes it over the file without
    // its last 16 bytes.
    const Hash128 h = Hash128::Compute(out);
    out.append(reinterpret_cast<const char*>(h.bytes.data()), h.bytes.size());
    return out;
}

BundleFileIndex AssetBundleFile::Decode(std::string_view bytes) {
    if (bytes.size() > kMaxFileBytes)
        throw BundleFormatError("the file is over the cap of " + std::to_string(kMaxFileBytes) + " bytes");
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        throw BundleFormatError("not a bundle file (no bundle signature at its start)");
    // The minimum is 12 header bytes plus 16 hash bytes, 28 in all; without this check the
    // subtraction below could wrap.
    if (bytes.size() < kHeaderBytes + kTrailerBytes)
        throw BundleFormatError("the file is too short to be a bundle (" + std::to_string(bytes.size()) +
                                " bytes, truncated)");
    const std::string_view body = bytes.substr(0, bytes.size() - kTrailerBytes);
    // The reader sees only the body, so no length in the index can reach into the hash.
    Reader r(body, sizeof(kMagic));
    const uint32_t version = r.U32("format version");
    if (version != kVersion) throw BundleFormatError("unsupported bundle format version " + std::to_string(version));

    BundleFileIndex index;
    index.name = r.Text("bundle name", kMaxNameBytes);
    if (index.name.empty()) throw BundleFormatError("the bundle name is empty");
    const uint32_t count = r.U32("asset count");
    if (count > kMaxAssets)
        throw BundleFormatError("asset count " + std::to_string(count) + " is over the cap of " +
                                std::to_string(kMaxAssets));
    // Bounds the count by the bytes present before memory is reserved for it: 1000 assets need at
    // least 16000 bytes. The product is taken in 64 bits so it cannot wrap.
    if (uint64_t(count) * kMinEntryBytes > r.left())
        throw BundleFormatError("asset count " + std::to_string(count) + " does not fit in the " +
                                std::to_string(r.left()) + " bytes left (truncated)");
    index.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        BundleFileEntry e;
        const std::string which = "asset " + std::to_string(i);
        e.name = r.Text(which + " name", kMaxNameBytes);
        if (e.name.empty()) throw BundleFormatError(which + " has an empty name");
        e.type = r.Text(which + " type", kMaxTypeBytes);
        e.size = r.U64(which + " payload size");
        if (e.size > kMaxPayloadBytes)
            throw BundleFormatError("payload size " + std::to_string(e.size) + " of asset " + e.name +
                                    " is over the cap of " + std::to_string(kMaxPayloadBytes) + " bytes");
        index.entries.push_back(std::move(e));
    }
    // The first payload starts where the index ends. For bundle "ui" with one asset "a" of type
    // "Font" and 3 bytes, the index ends at 12 + 6 + 4 + 21 = 43, so the payload is at 43 to 45
    // and the hash starts at 46.
    uint64_t offset = r.pos();
    for (auto& e : index.entries) {
        const uint64_t left = body.size() - offset;
        if (e.size > left)
            throw BundleFormatError("payload size " + std::to_string(e.size) + " of asset " + e.name +
                                    " is past the end of the file (" + std::to_string(left) +
                                    " bytes left, truncated)");
        e.offset = offset;
        offset += e.size;
    }
    // The sizes must account for the body exactly; with no assets, nothing may follow the count.
    if (offset != body.size())
        throw BundleFormatError(std::to_string(body.size() - offset) + " unexpected bytes after the last payload");
    std::memcpy(index.hash.bytes.data(), bytes.data() + body.size(), kTrailerBytes);
    // Comes last, so a damaged length or count is reported by its own message, and the index is
    // returned only when the hash agrees.
    if (!(Hash128::Compute(body) == index.hash))
        throw BundleFormatError("the content hash does not match (the file is corrupt)");
    return index;
}

}  // namespace engine
