#pragma once
// Framework messages as objects over the facade: a send becomes the envelope
// {"Content": JSON text of the object, "MT": class name}; a received envelope
// becomes an object of the registered class named by "MT", which raises its
// typed global event (and "ErrorCodeMessage" for result replies). Main
// thread only.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/JsonUtils.h"
#include "netfw/NetworkManager.h"

class JsonMessageProcessingController {
public:
    static constexpr const char* ErrorCodeMessage = "ErrorCodeMessage";

    template <class T>
    static void SendMessage(const T& data) {
        const engine::TypeInfo* t = engine::TypeRegistry::Of<T>();
        SendMessage(t ? t->name : std::string(), JsonUtils::ToJson(data));
    }
    static void SendMessage(const std::string& mt, const std::string& content);

    // Turns received envelopes into typed events from now on: every
    // InputNetworkMessageEvent on the input bus reaches MessageReceiveCallBack
    // (one listener, however often it is called).
    static void Init();
    static bool IsInit() { return s_isInit; }

    // One received envelope. Failures (no "Content", content that does not
    // read into the class) reach the caller.
    static void MessageReceiveCallBack(const std::string& messageType, const nlohmann::json& data);

private:
    static inline NetMessageData mesDic;
    static inline bool s_isInit = false;
};
