// The reflection mapper's readers (the deserializer and the JSON mapping)
// into the registered test types: nested classes, type hints, lists, maps,
// enumerations and pointers.
#include <stdexcept>

#include "app/Deserializer.h"
#include "app/JsonUtils.h"
#include "app/JsonMapTypes.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

template <class T>
void ReadAs(std::string_view text) {
    try {
        Deserializer().Deserialize<T>(text);
    } catch (const std::runtime_error&) {
    }
    T out{};
    JsonUtils::TryFromJson(out, text);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzText(data, size);
    ReadAs<JmScene>(text);
    ReadAs<JmKinds>(text);
    ReadAs<JmNode>(text);
    ReadAs<JmHolder>(text);
    return 0;
}
