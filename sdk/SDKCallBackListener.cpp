/*
 * Turns a native text message into a string map and raises sdkCallBack with it; messages under
 * another method name are ignored. A parse or type error throws before Invoke, so listeners never
 * receive a partly read map.
 */
#include "sdk/SDKCallBackListener.h"

#include <stdexcept>

#include <nlohmann/json.hpp>


void SDKCallBackListener::OnSDKCallBack(const std::string& str) {
    // Strict: an object whose members are all strings.
    const auto j = nlohmann::json::parse(str);
    if (!j.is_object()) throw std::runtime_error("SDK callback is not a JSON object");
    StringMap data;
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) throw std::runtime_error("SDK callback member " + k + " is not a string");
        data[k] = v.get<std::string>();
    }
    sdkCallBack.Invoke(data);
}

void SDKCallBackListener::OnNativeMessage(const std::string& method, const std::string& message) {
    if (method == "OnSDKCallBack") OnSDKCallBack(message);
}

