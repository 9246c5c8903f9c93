#pragma once
// Pre-game flow tests: a running game with clean statics, the local file
// server as the HTTP peer and scripted channel properties.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../assets/HotUpdateFixture.h"
#include "NetTestUtil.h"
#include "app/ApplicationManager.h"
#include "app/Upward.h"
#include "app/WebRequestTool.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "netfw/flow/FlowItemBase.h"
#include "netfw/flow/IChannelProperties.h"
#include "support/LogCapture.h"

using nettest::ScriptedChannel;

// Records a step's finish notifications.
struct FinishLog {
    std::vector<std::optional<std::string>> errors;
    void Watch(FlowItemBase& item) {
        item.OnFinished.Add(this, [this](FlowItemBase*, const std::optional<std::string>& e) { errors.push_back(e); });
    }
};

class FlowFixture : public HotUpdateFixture {
protected:
    void SetUp() override {
        HotUpdateFixture::SetUp();
        engine::PlayerPrefs::DeleteAll();
        RegisterUpward<IChannelProperties>(&channel);
        WebRequestTool::s_timeout = std::chrono::milliseconds(3000);
    }
    void TearDown() override {
        RegisterUpward<IChannelProperties>(nullptr);
        engine::PlayerPrefs::DeleteAll();
        ApplicationManager::SetInstance(nullptr);
        WebRequestTool::s_timeout = std::chrono::milliseconds(15000);
        HotUpdateFixture::TearDown();
    }
    // The application object (it hosts the hot update's routine); its
    // start-up finds no launch steps in tests.
    ApplicationManager* App(bool useBundles) {
        nlohmann::json d = {{"name", "Application"},
                            {"components", {{{"type", "ApplicationManager"}, {"values", {{"m_useAssetsBundle", useBundles}}}}}}};
        ApplicationManager* app = engine::GameObject::CreateFromDescription(d)->GetComponent<ApplicationManager>();
        ApplicationManager::SetInstance(app);
        return app;
    }
    // A file below the server root, served at "/" + rel.
    void ServeFile(const std::string& rel, const std::string& content) {
        Write(engine::Application::root() + "/server/" + rel, content);
    }
    ScriptedChannel channel;
};
