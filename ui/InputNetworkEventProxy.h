#pragma once
// Entry through which the framework networking hands connection state changes
// and received framework messages to the input bus. Main thread only.
// Until the input bus stands this entry receives them and dispatches nothing.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ui/NetworkState.h"

class InputNetworkEventProxy {
public:
    // A connection state change of the framework network.
    static void DispatchStatusEvent(NetworkState status);
    // One received framework message: its type text and its data (an object).
    static void DispatchMessageEvent(const std::string& massageType, const nlohmann::json& data);
};
