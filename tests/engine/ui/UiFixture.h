#pragma once
// Builds UI trees from template descriptions on a 1080×1920 screen whose
// canvases use the same reference resolution (one unit = one pixel; the
// screen centre is (540, 960)).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace uitest {

using nlohmann::json;

// A centred rect of w×h whose centre is (x, y) from the parent's centre.
inline json Rt(float x, float y, float w, float h) {
    return {{"type", "RectTransform"},
            {"values", {{"m_sizeDelta", {w, h}}, {"m_anchoredPosition", {x, y}}}}};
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
// A root canvas with scaler and raycaster.
inline json CanvasNode(const std::string& name, json children, int order = 0, const std::string& layer = "Default") {
    return Node(name,
                {C("RectTransform"), C("Canvas", {{"m_sortingOrder", order}, {"m_sortingLayerName", layer}}),
                 C("CanvasScaler", {{"m_uiScaleMode", "ScaleWithScreenSize"}, {"m_referenceResolution", {1080, 1920}}}),
                 C("GraphicRaycaster")},
                std::move(children));
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
    }
    void TearDown() override { engine::Engine::Reset(); }
    engine::GameObject* Build(const json& d) { return engine::GameObject::CreateFromDescription(d); }
};

}  // namespace uitest
