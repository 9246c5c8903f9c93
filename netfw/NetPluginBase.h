#pragma once
// Base of the client plugins of NetClientManager; every hook is empty here.
// Hooks run on the thread of the event that causes them (transport threads
// for states and received messages, the caller's for sends, the main thread
// for Update).

#include <any>
#include <string>
#include <vector>

#include "netfw/NetWorkMessage.h"

class NetClientManager;

class NetPluginBase {
public:
    virtual ~NetPluginBase() = default;

    NetClientManager* s_network = nullptr;  // the owning client
    void SetNetwork(NetClientManager* client) { s_network = client; }

    virtual void Init(const std::vector<std::any>& /*paramArray*/) {}
    virtual void Update() {}
    virtual void OnConnectStateChange(NetworkState /*state*/) {}
    virtual void OnReceiveMsg(const NetWorkMessage& /*message*/) {}
    virtual void OnSendMsg(const std::string& /*messageType*/, const NetMessageData& /*data*/) {}
    virtual void OnDispose() {}
};
