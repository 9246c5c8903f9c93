#pragma once
// Resource manager tests: a running game, clean resource statics and hook
// slots, and helpers to look into the controller's cache.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ErrorOf.h"
#include "app/ConfigManager.h"
#include "app/DataManager.h"
#include "app/IResourceProvider.h"
#include "app/Upward.h"
#include "app/StartupHooks.h"
#include "assets/RecordManager.h"
#include "assets/ResourceManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "support/SourceTree.h"

// The shipped fixture folder of these tests.
inline std::string AssetsFixturePath(const std::string& rel) {
    return testsupport::SourcePath("tests/assets/fixtures/" + rel);
}

class AssetsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedResources = engine::Application::builtinResourcesPath;
        m_savedPlaying = engine::Application::isPlaying;
        engine::Application::isPlaying = true;
        ResetStatics();
    }
    void TearDown() override {
        ResetStatics();
        engine::Application::builtinResourcesPath = m_savedResources;
        engine::Application::isPlaying = m_savedPlaying;
    }
    static void ResetStatics() {
        ResourceManager::ResetForTests();
        RecordManager::CleanCache();
        RegisterUpward<IResourceProvider>(nullptr);
        StartupHooks::Clear();
        DataManager::ResetForTests();
        ConfigManager::ResetForTests();
    }

    static void UseResources(const std::string& folder) { engine::Application::builtinResourcesPath = folder; }
    static void Write(const std::string& path, const std::string& content) {
        ASSERT_TRUE(engine::WriteFileAtomic(path, content)) << path;
    }

    // The cached entry of a load path, or null.
    static std::shared_ptr<AssetsData> Entry(const std::string& path) {
        AssetsLoadController* c = ResourceManager::GetLoadAssetsController();
        if (!c) return nullptr;
        auto it = c->assetsCaches.find(path);
        return it == c->assetsCaches.end() ? nullptr : it->second;
    }
    // The reference count of a cached load path; -1 when it is not cached.
    static int Count(const std::string& path) {
        auto e = Entry(path);
        return e ? e->refCount : -1;
    }

    // Runs frames until `done` holds, at most `limit` frames; the frames run.
    template <class F>
    static int RunUntil(F&& done, int limit = 10, float dt = 0.1f) {
        int frames = 0;
        while (!done() && frames < limit) {
            engine::Engine::RunFrame(dt);
            ++frames;
        }
        return frames;
    }

private:
    std::string m_savedResources;
    bool m_savedPlaying = false;
};

using testsupport::ErrorOf;
