// Decompression of gzip bytes and of their Base64 text, with a small output
// cap so that a bomb is refused quickly.
#include <stdexcept>

#include "app/ZipUtils.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t c_cap = 1 << 20;
    try {
        ZipUtils::DecompressBytes({data, size}, c_cap);
    } catch (const std::exception&) {
    }
    try {
        ZipUtils::DecompressString(FuzzText(data, size), c_cap);
    } catch (const std::exception&) {
    }
    return 0;
}
