#pragma once
// Named layers: 32 layers, 0 "Default" and 5 "UI" built in, the others named
// by the project (SetLayerName) or left unnamed. Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LayerMask {
public:
    static constexpr int c_layerCount = 32;

    // The layer of that name, or -1.
    static int NameToLayer(std::string_view name);
    // The name of the layer, or empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // The mask with the bit of every named layer; unknown names add nothing.
    static int GetMask(const std::vector<std::string>& names);
    // Names (or, with an empty name, unnames) a layer; false out of range or
    // for a built-in layer.
    static bool SetLayerName(int layer, std::string name);
    // Back to the built-in names only (tests).
    static void ResetForTests();
};

}  // namespace engine
