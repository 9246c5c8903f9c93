#pragma once
// The network input events: a connection state change of the framework
// network, and one received framework message. The network proxy reuses a
// small ring of each, so a handler must not keep one beyond its call.
// Main thread only.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ui/IInputEventBase.h"
#include "ui/NetworkState.h"

class InputNetworkConnectStatusEvent : public IInputEventBase {
public:
    NetworkState m_status = NetworkState::ConnectBreak;
    InputNetworkConnectStatusEvent() = default;
    explicit InputNetworkConnectStatusEvent(NetworkState status) : m_status(status) {}
};

// Keyed by the message type. The data is kept as given; its text form
// (m_content) is what the recorder writes and a replay rebuilds it from.
class InputNetworkMessageEvent : public IInputEventBase {
public:
    std::string m_MessgaeType;
    std::string m_content;
    std::optional<nlohmann::json> m_data;

    InputNetworkMessageEvent() { InputNetworkMessageEvent::Reset(); }

    void Reset() override;
    std::string GetEventKey() override { return m_MessgaeType; }
    std::string Serialize() override;

    // m_data when set; else the object parsed from m_content (an empty object
    // when that is empty or not an object); the result is kept.
    const nlohmann::json& Data();
};
