#pragma once
// The game's connection settings, read from "GameSettings.json" in the
// built-in resources and overridable on the command line:
//   {"AccountServerURL": "http://127.0.0.1:18080/",
//    "GameServerAddress": "127.0.0.1:18081",
//    "RewardVideoSlotId": "...", "FullScreenVideoSlotId": "...",
//    "TapTapClientId": "...", "TapTapClientSecret": "..."}
// Absent keys keep their values. Main thread only.

#include <string>

class GameSettings {
public:
    static constexpr const char* c_fileName = "GameSettings.json";

    // The local servers' default ports (tests/support/peers).
    static constexpr const char* c_defaultAccountServerURL = "http://127.0.0.1:18080/";
    static constexpr const char* c_defaultGameServerAddress = "127.0.0.1:18081";

    // Where every prelogin request is posted.
    static inline std::string AccountServerURL = c_defaultAccountServerURL;
    // host:port of the game server; empty uses the address the account server sends.
    static inline std::string GameServerAddress = c_defaultGameServerAddress;
    // Advert slot ids of the advertising account (nine decimal digits each).
    static inline std::string RewardVideoSlotId;
    static inline std::string FullScreenVideoSlotId;
    // The login platform's client id (18 letters and digits) and secret (40);
    // kept here only, never in code or a log.
    static inline std::string TapTapClientId;
    static inline std::string TapTapClientSecret;

    // Reads the settings file; false (logged, values unchanged) when it
    // cannot be read or a value is not a text.
    static bool Load(const std::string& path);
    // The built-in defaults above.
    static void Reset();
};
