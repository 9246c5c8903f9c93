// The bundle container's index.
#include <stdexcept>

#include "engine/AssetBundleFile.h"
#include "FuzzInput.h"

// Only std::runtime_error counts as a refusal of the input; another exception escapes and stops
// the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        engine::AssetBundleFile::Decode(FuzzText(data, size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
