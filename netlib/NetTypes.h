/*
 * Defines plain value records passed between transport and engine. TransportEventData embeds an
 * EDisconnectInfo and shares ownership of its Session, for which a forward declaration is enough.
 */
#pragma once
// The engine's small shared records: transport events and disconnect reasons.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SimpleNetCore {

class Session;

enum class ENetworkEvent : int32_t { DataEvent = 0, ConnectEvent = 1, DisconnectEvent = 2 };

// A new value also needs a case in EDisconnectReasonName, or it prints as a number.
enum class EDisconnectReason : int32_t {
    ConnectionFailed = 0,
    Timeout = 1,
    HostUnreachable = 2,
    NetworkUnreachable = 3,
    RemoteConnectionClose = 4,
    DisconnectPeerCalled = 5,
    ConnectionRejected = 6,
    InvalidProtocol = 7,
    UnknownHost = 8,
    Reconnect = 9,
};

// "ConnectionFailed", "Timeout", ...; the number as text for other values.
std::string EDisconnectReasonName(EDisconnectReason reason);

// Default-made, it reads as ConnectionFailed with code 0, so it does not mean "no error".
struct EDisconnectInfo {
    EDisconnectReason Reason = EDisconnectReason::ConnectionFailed;
    int32_t SocketErrorCode = 0;
    EDisconnectInfo() = default;
    EDisconnectInfo(EDisconnectReason reason, int32_t socketErrorCode)
        : Reason(reason), SocketErrorCode(socketErrorCode) {}
    bool operator==(const EDisconnectInfo&) const = default;
};

// Defaults to a DataEvent with an empty payload and a null session.
struct TransportEventData {
    ENetworkEvent type = ENetworkEvent::DataEvent;
    int64_t connectionId = 0;
    std::vector<uint8_t> data;
    EDisconnectInfo disconnectInfo;
    std::shared_ptr<Session> session;
};

}  // namespace SimpleNetCore
