// The keyed JSON configuration (one field record per key).
#include <stdexcept>

#include "app/JsonTool.h"
#include "app/SingleField.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        JsonTool::Json2Dictionary<SingleField>(FuzzText(data, size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
