#pragma once
// A clean game connection state for each test: zero frame key, no bus
// listeners, recorded notices, default settings; and helpers to build push
// frames by hand and to run frames until real socket I/O has arrived.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "game/EventHelper.h"
#include "game/GameSettings.h"
#include "game/NetworkHelper.h"
#include "game/PlayerAccountStorage.h"
#include "game/ProtocolRegister.h"
#include "game/ScreenHooks.h"

namespace gametest {

using Bytes = std::vector<std::uint8_t>;

struct Notice {
    std::string content;
    float time = 0;
};

// Marker-split push frame: a first byte, then 0x0F + id, then 0x0F + params
// (both optional), scrambled with `key`.
inline Bytes PushFrame(const std::string& id, const std::string& params, const NetworkHelper::Key& key = {},
                       bool withParams = true) {
    Bytes f = {0x42, 0x0F};
    f.insert(f.end(), id.begin(), id.end());
    if (withParams) {
        f.push_back(0x0F);
        f.insert(f.end(), params.begin(), params.end());
    }
    NetworkHelper::Scramble(f, key);
    return f;
}

// The request frame the server expects for `text` under `key`.
inline Bytes RequestFrame(const std::string& text, const NetworkHelper::Key& key = {}) {
    Bytes f = {static_cast<std::uint8_t>(text.size() & 0xFF), static_cast<std::uint8_t>(text.size() >> 8)};
    for (size_t i = 0; i < text.size(); ++i) f.push_back(static_cast<std::uint8_t>(text[i]) ^ key[i % 16]);
    return f;
}

// Runs frames until `done` holds; the wall-clock bound only stops a broken test.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Engine::RunFrame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class ConnectionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkHelper::SECRET = {};
        EventHelper::m_EventMap.clear();
        ProtocolRegister::s_Target = nullptr;
        PlayerAccountStorage::s_CleanRecord = nullptr;
        GameSettings::Reset();
        ScreenHooks::Clear();
        ScreenHooks::Notice = [this](const std::string& content, const std::string&, float time) {
            notices.push_back({content, time});
        };
    }
    void TearDown() override {
        engine::Engine::Reset();  // closes sockets and joins receive tasks
        NetworkHelper::SECRET = {};
        EventHelper::m_EventMap.clear();
        ProtocolRegister::s_Target = nullptr;
        PlayerAccountStorage::s_CleanRecord = nullptr;
        GameSettings::Reset();
        ScreenHooks::Clear();
    }

    std::vector<Notice> notices;
};

}  // namespace gametest
