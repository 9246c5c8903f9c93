/*
 * Checks the connection and the message type before a message goes to the network layer, and keeps
 * exceptions from reaching the caller.
 */
#include "netfw/SendGuard.h"

#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "netfw/INetworkInterface.h"

namespace sendguard {

bool Connected(bool connected) {
    if (!connected) engine::Debug::LogError("socket 未连接！");
    return connected;
}

void SendByType(INetworkInterface* layer, bool connected, const NetMessageData& data) {
    engine::GuardedCall(
        [&] {
            // A null layer counts as not connected, so the call on it below is reached only with a
            // real pointer.
            if (!Connected(layer && connected)) return;
            if (!data.is_object() || !data.contains("MT")) {
                engine::Debug::LogError("NetworkManager SendMessage Error ：消息没有加 MT 字段！");
                return;
            }
            const auto& mt = data["MT"];
            // A numeric "MT" of 7 is sent as type "7"; a text is taken with get because dump would
            // put quotes around it.
            layer->SendMessage(mt.is_string() ? mt.get<std::string>() : mt.dump(), data);
        },
        "SendMessage Error ");
}

}  // namespace sendguard
