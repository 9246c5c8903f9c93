#include "ui/InputNetworkEventProxy.h"

#include <nlohmann/json.hpp>

void InputNetworkEventProxy::DispatchStatusEvent(NetworkState) {}

void InputNetworkEventProxy::DispatchMessageEvent(const std::string&, const nlohmann::json&) {}
