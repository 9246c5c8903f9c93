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
#include "support/UiNodes.h"

namespace uitest {

using nlohmann::json;

using uinodes::C;
using uinodes::Node;
using uinodes::Rt;
using uinodes::Stretch;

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
