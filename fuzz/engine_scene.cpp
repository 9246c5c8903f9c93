// Scene files: the JSON text and the object descriptions in it.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Object.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json scene = nlohmann::json::parse(FuzzText(data, size), nullptr, false);
    if (scene.is_discarded()) return 0;
    try {
        engine::SceneManager::LoadScene(scene);
    } catch (const std::runtime_error&) {
    }
    engine::SceneManager::LoadScene(nlohmann::json::object());  // nothing is left for the next input
    return 0;
}
