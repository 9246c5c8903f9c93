#pragma once
// The bundle file: one file holding an index and the payloads of its assets,
// sealed with a content hash (layout in engine/README.md). Encoding is used by
// the bundle builder, decoding by AssetBundle. Any thread.
//
// Decoding checks every length and count read from the file against the bytes
// left and against the caps below before it allocates anything, then checks
// the content hash; any failure throws BundleFormatError saying what is wrong.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AssetSource.h"
#include "engine/Hash128.h"

namespace engine {

class BundleFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BundleFileEntry {
    std::string name;
    std::string type;
    uint64_t offset = 0;  // of the payload, from the start of the file
    uint64_t size = 0;
};

struct BundleFileIndex {
    std::string name;                      // the bundle's name
    std::vector<BundleFileEntry> entries;  // in stored order
    Hash128 hash;                          // the content hash (also the manifest's)
};

class AssetBundleFile {
public:
    static constexpr char kMagic[8] = {'M', 'U', 'S', 'B', 'N', 'D', 'L', '\x1a'};
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kMaxNameBytes = 1024;
    static constexpr uint32_t kMaxTypeBytes = 128;
    static constexpr uint32_t kMaxAssets = 65536;
    static constexpr uint64_t kMaxPayloadBytes = uint64_t{256} << 20;
    static constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

    // The file bytes of a bundle with these assets, in this order. Throws
    // BundleFormatError when a name, type, payload or count exceeds its cap.
    static std::string Encode(const std::string& bundleName, const std::vector<AssetSource>& assets);
    // The index of a bundle file; throws BundleFormatError.
    static BundleFileIndex Decode(std::string_view bytes);
};

}  // namespace engine
