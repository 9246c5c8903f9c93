#pragma once
// The static facade of the framework network. Main thread only for now.
//
// Nothing initialises the framework network yet, so there is no message
// layer: the facade is never connected and every send only logs.

#include <nlohmann/json_fwd.hpp>

class NetworkManager {
public:
    // Message data: a JSON object, its members in insertion order; the
    // message type is the member "MT".
    using MessageData = nlohmann::ordered_json;

    // True when a message layer exists and its transport is connected.
    static bool IsConnect();

    // Sends `data` as a message whose type is the text of data["MT"]. Not
    // connected, or no "MT": logs an error and sends nothing. Never throws.
    static void SendMessage(const MessageData& data);
};
