#pragma once
// A message layer: turns messages into bytes for its transport and received
// bytes back into messages (m_messageCallBack). It owns the transport.

#include <memory>
#include <string>
#include <vector>

#include "netfw/NetWorkMessage.h"
#include "netfw/SocketBase.h"

class MsgCompressBase;

class INetworkInterface {
public:
    virtual ~INetworkInterface() = default;

    MessageCallBack m_messageCallBack;
    std::shared_ptr<SocketBase> m_socketService;
    std::shared_ptr<MsgCompressBase> msgCompress;  // optional; the JSON layer uses it

    virtual void Init() {}
    // Drops the message callback, disposes and drops the transport.
    virtual void Dispose();
    virtual NetEndPoint GetIPAddress();
    virtual void SetIPAddress(const std::string& ip, int32_t port);
    virtual void Connect();
    virtual void Close();
    virtual void Update();
    virtual void SendMessage(const std::string& MessageType, const NetMessageData& data);
    virtual void SendMessage(const std::string& MessageType, const std::string& content);
    // Target of the transport's byte callback; sets `offset` back to 0.
    virtual void SpiltMessage(const std::vector<uint8_t>& data, int& offset, int length) = 0;
};
