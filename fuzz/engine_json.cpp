// The engine's JSON reader, strict and lenient, and the writer on what it read.
#include <stdexcept>

#include "engine/Json.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (bool lenient : {false, true}) {
        try {
            const engine::JsonValue value = engine::Json::Parse(FuzzText(data, size), lenient);
            engine::Json::Parse(engine::Json::Write(value), lenient);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
