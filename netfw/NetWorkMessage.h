#pragma once
// One received framework message, and the callbacks that join a transport, a
// message layer and a front end.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/NetworkState.h"

// Message data: a JSON object whose members keep their insertion order.
using NetMessageData = nlohmann::ordered_json;

struct NetWorkMessage {
    std::string m_MessageType;  // "MT", or the binary message name
    int32_t m_MsgCode = 0;      // the JSON "MsgCode"; 0 without one
    NetMessageData m_data;
};

// Received bytes: data[offset, offset + length). The message layer sets the
// offset back to 0 once it has taken them. Called on the transport's thread.
using ByteCallBack = std::function<void(const std::vector<uint8_t>& data, int& offset, int length)>;
using MessageCallBack = std::function<void(const NetWorkMessage& message)>;
using ConnectStatusCallBack = std::function<void(NetworkState state)>;

// The socket protocol of a transport.
enum class ProtocolType { Tcp = 6, Udp = 17 };

inline const char* ProtocolTypeName(ProtocolType t) { return t == ProtocolType::Udp ? "Udp" : "Tcp"; }

// Empties message data, freeing it a level at a time (to 64 levels; deeper
// ones the library frees): the library's own teardown moves every value of
// an array or object onto a stack of its own first, three calls a value.
void ReleaseMessageData(NetMessageData& data);
