/*
 * Takes the listed NetworkState values through their registered names and back, then through a
 * whole event: the event is serialized to a line of JSON, and the line is read back by the type's
 * registered name.
 */
#include <nlohmann/json.hpp>

#include "InputFixture.h"
#include "app/JsonUtils.h"
#include "engine/TypeRegistry.h"
#include "ui/InputNetworkEvents.h"
#include "ui/NetworkState.h"

// The state crosses into the replay record by its name (the numbers stay in
// the process): the recorded line names it and a replay reads it back.
TEST_F(InputFixture, TheConnectionStateIsRecordedByNameAndReplayedAsTheSameState) {
    // These exact strings end up in a record, so the spelling FaildToConnect is part of the
    // format; under another name, lines already recorded would no longer match.
    const std::pair<NetworkState, const char*> cases[] = {{NetworkState::Connected, "Connected"},
                                                          {NetworkState::Connecting, "Connecting"},
                                                          {NetworkState::ConnectBreak, "ConnectBreak"},
                                                          {NetworkState::FaildToConnect, "FaildToConnect"},
                                                          {NetworkState::NetworkError, "NetworkError"}};
    for (const auto& [state, name] : cases) {
        EXPECT_EQ(engine::TypeRegistry::EnumName(state), name);
        EXPECT_EQ(engine::TypeRegistry::EnumParse<NetworkState>(name), state);
        InputNetworkConnectStatusEvent live(state);
        const std::string line = live.Serialize();
        EXPECT_EQ(nlohmann::json::parse(line)["m_status"], name) << line;
        auto replayed =
            JsonUtils::FromJson(engine::TypeRegistry::Find("InputNetworkConnectStatusEvent"), line)
                .As<InputNetworkConnectStatusEvent>();
        // The next line dereferences the event, so a failed read has to stop the test here.
        ASSERT_TRUE(replayed) << line;
        EXPECT_EQ(replayed->m_status, state) << line;
    }
}
