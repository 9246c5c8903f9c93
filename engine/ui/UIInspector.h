#pragma once
// Writes the live UI tree as JSON, for tests and tools:
// {"screen": {"width", "height"}, "canvases": [node...]} where a node is
// {"name", "path", "active" (in hierarchy), "activeSelf", "rect": [x, y, w, h]
// (screen pixels, origin lower-left; rect transforms only), "components":
// [type names], and when present "text", "sprite", "texture",
// "interactable", "isOn", "value", "sortingOrder", "children": [...]}.
// Every root canvas (no canvas above it) is listed in scene order, inactive
// ones included. Main thread only.

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class Transform;

class UIInspector {
public:
    static nlohmann::json Dump();
    // The node of one object and its subtree.
    static nlohmann::json DumpNode(Transform* t);
    // Writes Dump() to a file (indented); false (and an error log) when it cannot.
    static bool DumpToFile(const std::string& path);
};

}  // namespace engine
