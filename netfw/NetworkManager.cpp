#include "netfw/NetworkManager.h"

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

bool NetworkManager::IsConnect() { return false; }

void NetworkManager::SendMessage(const MessageData& data) {
    try {
        if (!IsConnect()) {
            engine::Debug::LogError("socket 未连接！");
            return;
        }
        if (!data.is_object() || !data.contains("MT")) {
            engine::Debug::LogError("NetworkManager SendMessage Error ：消息没有加 MT 字段！");
            return;
        }
        // The message layer's send goes here once the network can connect.
    } catch (...) {
        engine::Debug::LogError("SendMessage Error " + engine::ExceptionFullText(std::current_exception()));
    }
}
