/*
 * Prepares a small set of audio clips on disk and a freshly started resource manager for tests of
 * AudioPlayManager. SetUp writes an asset file and a manifest row for each entry of Clips(), then
 * points the resource path there and initializes. Tests can then advance time through Frames and
 * inspect sources through helpers that accept null.
 */
#pragma once
// Audio tests: built-in clips named in a resources manifest, and a fresh facade.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetsFixture.h"
#include "assets/AudioPlayManager.h"
#include "engine/Audio.h"

class AudioFixture : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        AudioPlayManager::ResetForTests();
        const std::string res = engine::Application::root() + "/res";
        std::string manifest = "key\tPath\n";
        for (const auto& [name, length] : Clips()) {
            Write(res + "/audio/" + name + ".asset",
                  R"({"assets": [{"type": "AudioClip", "values": {"length": )" + std::to_string(length) + "}}]}");
            manifest += name + "\taudio/" + name + "\n";
        }
        Write(res + "/ResourcesManifest.txt", manifest);
        UseResources(res);
        // Comes last, once the manifest is written and the resource path is set.
        ResourceManager::Initialize(AssetsLoadType::Resources, false);
    }
    void TearDown() override {
        AudioPlayManager::ResetForTests();
        AssetsFixture::TearDown();
    }
    static std::vector<std::pair<std::string, float>> Clips() {
        return {{"bgm_a", 10}, {"bgm_b", 10}, {"bgm_c", 10}, {"short", 0.8f}, {"click", 0.3f}, {"song", 3}};
    }
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine::Engine::RunFrame(dt);
    }
    static engine::AudioSource* SourceOf(const AudioAssetRef& a) { return a ? a->source() : nullptr; }
    static std::string ClipOf(const AudioAssetRef& a) {
        auto* s = SourceOf(a);
        // A null reference, a missing source or a source without a clip all give an empty name.
        return s && s->clip() ? s->clip()->name() : "";
    }
};
