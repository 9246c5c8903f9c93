/*
 * Keeps one process-wide table of layer names and turns names into indices and bit masks. Lookups
 * scan upwards from index 0, so when two layers share a name the lower index is found.
 */
#include "engine/LayerMask.h"

#include <array>

namespace engine {

namespace {

constexpr int c_default = 0;
constexpr int c_ui = 5;

std::array<std::string, LayerMask::c_layerCount> BuiltIn() {
    std::array<std::string, LayerMask::c_layerCount> names;
    names[c_default] = "Default";
    names[c_ui] = "UI";
    return names;
}

std::array<std::string, LayerMask::c_layerCount>& Names() {
    static std::array<std::string, LayerMask::c_layerCount> names = BuiltIn();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty text, so without this check an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < c_layerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= c_layerCount) return {};
    return Names()[layer];
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    // Default and UI together give 1 | 32 = 33. Layer 31 sets the top bit, so the returned int can
    // be negative.
    unsigned mask = 0;
    for (const std::string& n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= c_layerCount || layer == c_default || layer == c_ui) return false;
    Names()[layer] = std::move(name);
    return true;
}

void LayerMask::ResetForTests() { Names() = BuiltIn(); }

}  // namespace engine
