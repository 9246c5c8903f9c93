#pragma once
// The framework network as the script helpers see it: sends one message
// whose type is its "MT" member (NetworkManager.SendMessage). The framework
// networking library implements it and registers its instance at start-up
// (RegisterUpward<INetworkMessageSender>); calls go through CallUpward.
// Main thread only.

#include <nlohmann/json_fwd.hpp>

class INetworkMessageSender {
public:
    static constexpr const char* c_serviceName = "INetworkMessageSender";

    virtual ~INetworkMessageSender() = default;

    // Members keep their order on the wire. Not connected, or no "MT": logs
    // an error and sends nothing. Never throws.
    virtual void SendMessage(const nlohmann::ordered_json& data) = 0;
};
