#pragma once
// Versions of the console protocol, advertised in the discovery answer and
// the application information; neither is enforced.

namespace RemoteConsole {

struct ServerVersionInfo {
    static constexpr const char* Version = "0.3.0";
    static constexpr const char* MinClientVersion = "0.2.0";
};

}  // namespace RemoteConsole
