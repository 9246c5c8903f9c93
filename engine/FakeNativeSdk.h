#pragma once
// In-process stand-in for the channel package's native SDK class
// "sdkInterface.SdkInterface", scriptable by tests.
//
//   engine::FakeNativeSdk::Install();                       // registers the class
//   engine::FakeNativeSdk::ScriptProperty("Channel", "StoreName", "WX");
//   engine::FakeNativeSdk::ScriptCallback("Pay", "OnPay",
//       {{"ModuleName","Pay"},{"IsSuccess","true"},...}, /*frames*/ 2);
//
// Every request is recorded with its method and text, and the text is parsed
// as strict JSON: a request that is not an object of string members is
// recorded as invalid (with the parser's reason). Typed calls answer what the
// test scripted for the request's "FunctionName" (else the caller's usual
// default: "", false, 0); property reads answer the scripted value, else the
// default passed. A scripted callback is sent to the listener named by the
// "Init" request (default "CallBackObject"), method "OnSDKCallBack", when a
// request of that module and function arrives: after N frames, never (-1),
// or twice (times 2). Engine::Reset uninstalls and forgets everything.
// Main thread only.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class FakeNativeSdk {
public:
    static constexpr const char* c_className = "sdkInterface.SdkInterface";

    struct Request {
        std::string method;  // the static method called
        std::vector<std::string> args;
        std::string text;            // the request text (first argument), when the method takes one
        bool valid = false;          // strict JSON object of strings
        std::string parseError;      // why not
        nlohmann::ordered_json json; // the parsed request (valid only)
        std::string Get(const std::string& key) const {
            return valid && json.contains(key) ? json[key].get<std::string>() : std::string();
        }
    };

    static void Install();
    static void Uninstall();

    // ---- Scripting
    static void ScriptString(const std::string& functionName, std::string value);
    static void ScriptBool(const std::string& functionName, bool value);
    static void ScriptInt(const std::string& functionName, int value);
    static void ScriptProperty(const std::string& file, const std::string& key, std::string value);
    static void ScriptSupportLoginPlatform(std::string value);
    static void ScriptPrePay(const std::string& sdkName, bool value);
    static void ScriptReSendPay(const std::string& sdkName, bool value);
    static void ScriptSDKExist(const std::string& sdkName, bool value);
    static void ScriptADIsLoad(bool value);
    // The next call of `method` throws a NativeException.
    static void ScriptFailure(const std::string& method);
    // Sends `callback` (a flat string map, written as JSON) when a request of
    // that module and function arrives: after `frames` frames (-1: never),
    // `times` times. "*" as function matches any.
    static void ScriptCallback(const std::string& moduleName, const std::string& functionName,
                               nlohmann::ordered_json callback, int frames = 1, int times = 1);
    // Sends a callback text now, delivered after `frames` frames.
    static void SendCallback(const std::string& text, int frames = 1);

    // ---- What was asked
    static const std::vector<Request>& requests();
    // Requests through EngineRequestFunction* whose text has this FunctionName (or ModuleName when function empty).
    static std::vector<Request> RequestsOf(const std::string& moduleName, const std::string& functionName);
    static void ClearRequests();

    static void Internal_Reset();
};

}  // namespace engine
