#pragma once
// Entry through which the framework networking hands connection state changes
// and received framework messages to the input bus, as pooled events: a ring
// of 2 status events and one of 5 message events, so a handler must not keep
// an event beyond its call. Nothing is dispatched while the input proxies are
// off. Main thread only.

#include <array>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ui/IInputProxyBase.h"
#include "ui/InputNetworkEvents.h"
#include "ui/NetworkState.h"

class InputNetworkEventProxy : public IInputProxyBase {
public:
    static constexpr int c_msgPoolSize = 5;
    static constexpr int c_connectMsgPool = 2;

    // A connection state change of the framework network; handlers register
    // under the class name "InputNetworkConnectStatusEvent".
    static void DispatchStatusEvent(NetworkState status);
    // One received framework message: its type text and its data (an object);
    // handlers register under the message type.
    static void DispatchMessageEvent(const std::string& massageType, const nlohmann::json& data);

    static void InitPool();
    static InputNetworkConnectStatusEvent& GetConnectMsgEvent(NetworkState status);
    static InputNetworkMessageEvent& GetMsgEvent();

    // Drops the rings (tests).
    static void ResetForTests();

private:
    static inline std::array<std::unique_ptr<InputNetworkMessageEvent>, c_msgPoolSize> m_msgPool;
    static inline std::array<std::unique_ptr<InputNetworkConnectStatusEvent>, c_connectMsgPool> m_connectMsgPool;
    static inline int m_msgIndex = 0;
    static inline int m_connectIndex = 0;
    static inline bool isInit = false;
};
