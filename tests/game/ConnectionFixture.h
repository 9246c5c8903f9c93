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

#include "support/PumpFrames.h"
#include "engine/Engine.h"
#include "game/EventHelper.h"
#include "game/GameSettings.h"
#include "game/NetworkHelper.h"
#include "game/PlayerAccountStorage.h"
#include "game/ProtocolRegister.h"
#include "support/UpwardFakes.h"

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
    std::string text = "\x42\x0F" + id;
    if (withParams) text += '\x0F' + params;
    Bytes f(text.begin(), text.end());
    NetworkHelper::Scramble(f, key);
    return f;
}

// The request frame the server expects for `text` under `key`.
inline Bytes RequestFrame(const std::string& text, const NetworkHelper::Key& key = {}) {
    Bytes f = {static_cast<std::uint8_t>(text.size() & 0xFF), static_cast<std::uint8_t>(text.size() >> 8)};
    for (size_t i = 0; i < text.size(); ++i) f.push_back(static_cast<std::uint8_t>(text[i]) ^ key[i % 16]);
    return f;
}

using testsupport::PumpUntil;

class ConnectionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkHelper::SECRET = {};
        EventHelper::m_EventMap.clear();
        ProtocolRegister::s_Target = nullptr;
        GameSettings::Reset();
        m_screens.NoticeFn = [this](const std::string& content, const std::string&, float time) {
            notices.push_back({content, time});
        };
    }
    void TearDown() override {
        engine::Engine::Reset();  // closes sockets and joins receive tasks
        NetworkHelper::SECRET = {};
        EventHelper::m_EventMap.clear();
        ProtocolRegister::s_Target = nullptr;
        GameSettings::Reset();
    }

    std::vector<Notice> notices;
    testsupport::FakeScreenServices m_screens;
};

}  // namespace gametest
