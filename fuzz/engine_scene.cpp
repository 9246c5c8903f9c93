// Scene files: the JSON text and the object descriptions in it, at any
// depth (objects, components and their field values, children). A load that
// fails must throw the documented error and leave the scene before it.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Object.h"
#include "FuzzInput.h"

namespace {
const char* const kBefore = "fuzz-scene-before";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json scene = nlohmann::json::parse(FuzzText(data, size), nullptr, false);
    if (scene.is_discarded()) return 0;
    engine::SceneManager::LoadScene({{"name", kBefore}, {"objects", {{{"name", kBefore}}}}});
    try {
        engine::SceneManager::LoadScene(scene);
    } catch (const std::runtime_error&) {
        if (!engine::GameObject::Find(kBefore) || engine::SceneManager::ActiveSceneName() != kBefore) {
            std::fprintf(stderr, "a failed load did not keep the scene before it\n");
            std::abort();
        }
    }
    engine::SceneManager::LoadScene(nlohmann::json::object());  // nothing is left for the next input
    return 0;
}
