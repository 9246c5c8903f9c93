#pragma once
// Template descriptions of UI nodes for tests that build UI trees.

#include <nlohmann/json.hpp>
#include <string>

namespace uinodes {

using nlohmann::json;

// A centred rect of w×h whose centre is (x, y) from the parent's centre.
inline json Rt(float x, float y, float w, float h) {
    return {{"type", "RectTransform"}, {"values", {{"m_sizeDelta", {w, h}}, {"m_anchoredPosition", {x, y}}}}};
}
// A rect filling its parent.
inline json Stretch() {
    return {{"type", "RectTransform"},
            {"values", {{"m_anchorMin", {0, 0}}, {"m_anchorMax", {1, 1}}, {"m_sizeDelta", {0, 0}}}}};
}
inline json C(const std::string& type, json values = json::object()) {
    return {{"type", type}, {"values", std::move(values)}};
}
inline json Node(const std::string& name, json components, json children = json::array()) {
    // clang reads a braced list of one json as that json, not as a list of it.
    if (components.is_object()) components = json::array({std::move(components)});
    if (children.is_object()) children = json::array({std::move(children)});
    return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

}  // namespace uinodes
