#pragma once
// UI framework tests: a running game on a 1080×1920 screen whose UI root is
// the shipped "UIManager" template (one unit = one pixel), window templates
// written into a private resource folder, clean UI statics, and pointer
// input injected through the toolkit's event system.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DataManager.h"
#include "app/LanguageManager.h"
#include "app/StartupHooks.h"
#include "assets/AssetsSetup.h"
#include "assets/MemoryReleaseHooks.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "assets/ResourcesManifestGenerator.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/ui/EventSystem.h"
#include "support/ErrorOf.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/UiNodes.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputOperationEventProxy.h"
#include "ui/UIManager.h"
#include "app/SceneObjectManager.h"
#include "ui/UISystemEvent.h"
#include "ui/UiSetup.h"
#include "support/UiTestBase.h"

namespace uifw {

using nlohmann::json;

using uinodes::C;
using uinodes::Node;
using uinodes::Rt;
using uinodes::Stretch;

// A button of 200×100 at (x, y) with a label.
inline json ButtonNode(const std::string& name, float x, float y) {
    return Node(name, {Rt(x, y, 200, 100), C("Image"), C("Button")});
}
// A window template: a stretched root with the window component.
inline json Window(const std::string& name, const std::string& cls, const std::string& uiType, json children,
                   std::vector<std::string> objectList, json extra = json::object()) {
    json values = {{"m_UIType", uiType}, {"m_objectList", objectList}};
    if (children.is_object()) children = json::array({std::move(children)});  // clang: {one} is that one
    if (!children.is_array()) children = json::array();
    for (auto& [k, v] : extra.items()) values[k] = v;
    return Node(name, {Stretch(), C(cls, values)}, std::move(children));
}

class UiFixture : public testsupport::UiTestBase {
protected:
    // A private copy of the shipped UI root and tables that a test adds to.
    std::string ResourcesFolder() override {
        m_folder = engine::Application::root() + "/res";
        std::filesystem::create_directories(m_folder + "/UI");
        std::filesystem::copy(testsupport::SourcePath("res/UI/UIManager.template"), m_folder + "/UI/UIManager.template");
        std::filesystem::copy(testsupport::SourcePath("res/Data"), m_folder + "/Data",
                              std::filesystem::copy_options::recursive);
        return m_folder;
    }
    void LoadResources() override { Reload(); }

    // Writes a template (or any text resource) into the folder; Reload makes
    // it known (before the first resource lookup: the engine keeps the
    // manifest text once read).
    void Add(const std::string& name, const json& t) { Write(name + ".template", t.dump()); }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(m_folder + "/" + rel).parent_path());
        ASSERT_TRUE(engine::WriteFileAtomic(m_folder + "/" + rel, text));
    }
    void Reload() {
        ASSERT_TRUE(ResourcesManifestGenerator::Write(m_folder));
        UiTestBase::LoadResources();
    }

    testsupport::LogCapture m_log;
    std::string m_folder;
};

using testsupport::ErrorOf;

}  // namespace uifw
