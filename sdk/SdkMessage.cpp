#include "sdk/SdkMessage.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "netfw/NetworkManager.h"

namespace sdkmessage {

void Send(const std::string& mt, const std::string& content) {
    engine::Debug::Log("SendMessage : MT:" + mt);
    NetworkManager::MessageData data = NetworkManager::MessageData::object();
    data["Content"] = content;
    data["MT"] = mt;
    NetworkManager::SendMessage(data);
}

}  // namespace sdkmessage
