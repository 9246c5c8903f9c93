/*
 * Fills the static connection settings from a JSON file and puts the built-in values back. Loading
 * runs in stages: read the text, parse it, check the type of each known key, then assign. A file
 * refused at one of the earlier stages therefore changes no setting.
 */
#include "game/GameSettings.h"

#include <nlohmann/json.hpp>

#include "engine/FileIO.h"
#include "engine/Log.h"

bool GameSettings::Load(const std::string& path) {
    auto text = engine::ReadWholeFile(path);
    if (!text) {
        engine::Debug::LogError("game settings " + path + ": cannot be read");
        return false;
    }
    // The false argument turns parse exceptions off: broken text gives a discarded value, which is
    // not an object and fails the next check.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        engine::Debug::LogError("game settings " + path + ": not a JSON object");
        return false;
    }
    struct Entry {
        const char* key;
        std::string* value;
    };
    const Entry entries[] = {{"AccountServerURL", &AccountServerURL},
                             {"GameServerAddress", &GameServerAddress},
                             {"RewardVideoSlotId", &RewardVideoSlotId},
                             {"FullScreenVideoSlotId", &FullScreenVideoSlotId},
                             {"TapTapClientId", &TapTapClientId},
                             {"TapTapClientSecret", &TapTapClientSecret}};
    // A null counts as a misfit here too. With a good AccountServerURL and a numeric
    // GameServerAddress, neither is changed.
    for (const auto& e : entries)
        if (j.contains(e.key) && !j[e.key].is_string()) {
            engine::Debug::LogError("game settings " + path + ": " + e.key + " must be a text");
            return false;
        }
    for (const auto& e : entries)
        if (j.contains(e.key)) *e.value = j[e.key].get<std::string>();
    return true;
}

void GameSettings::Reset() {
    AccountServerURL = c_defaultAccountServerURL;
    GameServerAddress = c_defaultGameServerAddress;
    RewardVideoSlotId.clear();
    FullScreenVideoSlotId.clear();
    TapTapClientId.clear();
    TapTapClientSecret.clear();
}
