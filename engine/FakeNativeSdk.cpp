/*
 * Answers calls to the native SDK class from scripted tables held in one static State. The Script
 * methods fill the tables, Install registers a FakeClass with NativeRuntime, and its CallStatic
 * records the call, lets a scripted failure throw, sends matching callbacks and returns the
 * scripted answer. Scripts and recorded requests outlive Uninstall; Internal_Reset forgets them.
 */
#include "engine/FakeNativeSdk.h"

#include <set>

#include "engine/NativeRuntime.h"

namespace engine {

namespace {

struct ScriptedCallback {
    std::string moduleName, functionName;
    nlohmann::ordered_json callback;
    int frames = 1;
    int times = 1;
};

struct State {
    bool installed = false;
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> bools;
    std::map<std::string, int> ints;
    std::map<std::pair<std::string, std::string>, std::string> properties;
    std::optional<std::string> supportLogin;
    std::map<std::string, bool> prePay, reSendPay, sdkExist;
    bool adIsLoad = false;
    // A multiset, so scripting the same method twice fails its next two calls.
    std::multiset<std::string> failures;
    std::vector<ScriptedCallback> callbacks;
    std::vector<FakeNativeSdk::Request> requests;
    std::string listener = "CallBackObject";
};

State& state() {
    static State s;
    return s;
}

// Parses the text when the method takes a request. {"ModuleName":"Pay","Count":3} is kept with
// parseError "member Count is not a string" and valid false, so Get answers empty strings for it.
// The returned copy stays usable when the requests vector grows.
FakeNativeSdk::Request Record(const std::string& method, const NativeArgs& args, bool hasText) {
    FakeNativeSdk::Request r;
    r.method = method;
    r.args = args;
    if (hasText && !args.empty()) {
        r.text = args[0];
        try {
            auto j = nlohmann::ordered_json::parse(r.text);
            if (!j.is_object()) throw std::runtime_error("not a JSON object");
            for (const auto& [k, v] : j.items())
                if (!v.is_string()) throw std::runtime_error("member " + k + " is not a string");
            r.json = std::move(j);
            r.valid = true;
        } catch (const std::exception& e) {
            r.parseError = e.what();
        }
    }
    state().requests.push_back(r);
    return r;
}

void FireCallbacks(const FakeNativeSdk::Request& r) {
    if (!r.valid) return;
    const std::string module = r.Get("ModuleName"), function = r.Get("FunctionName");
    // The listener changes before the loop, so callbacks scripted for this very request already go
    // to the new name.
    if (module == "Init" && !r.Get("ListenerName").empty()) state().listener = r.Get("ListenerName");
    for (const auto& cb : state().callbacks) {
        if (cb.moduleName != module || (cb.functionName != "*" && cb.functionName != function)) continue;
        if (cb.frames < 0) continue;
        // With frames 2 and times 2 the callback is sent for frames 2 and 3, not twice in one
        // frame.
        for (int i = 0; i < cb.times; ++i) FakeNativeSdk::SendCallback(cb.callback.dump(), cb.frames + i);
    }
}

class FakeClass : public NativeClass {
public:
    // The order matters: the request is recorded before a scripted failure throws, so tests see
    // failed calls too, and the failure comes before FireCallbacks, so a failed request neither
    // sends callbacks nor changes the listener. A method name that no branch knows throws as a
    // missing method would.
    NativeValue CallStatic(const std::string& method, const NativeArgs& args) override {
        State& s = state();
        auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
        const bool request = method.rfind("EngineRequestFunction", 0) == 0 || method == "ADIsLoad";
        Request r = Record(method, args, request);
        if (auto it = s.failures.find(method); it != s.failures.end()) {
            // Erasing by iterator removes one entry; erasing by name would remove all the failures
            // scripted for the method.
            s.failures.erase(it);
            throw NativeException("scripted failure of " + method);
        }
        // Empty for an invalid request or one without text, which then gets the default answer
        // unless something was scripted under an empty name.
        const std::string function = r.Get("FunctionName");
        if (method == "EngineRequestFunction") {
            FireCallbacks(r);
            return {};
        }
        if (method == "EngineRequestFunctionString") {
            FireCallbacks(r);
            auto it = s.strings.find(function);
            return it == s.strings.end() ? std::string() : it->second;
        }
        if (method == "EngineRequestFunctionBool") {
            FireCallbacks(r);
            auto it = s.bools.find(function);
            return it == s.bools.end() ? false : it->second;
        }
        if (method == "EngineRequestFunctionInt") {
            FireCallbacks(r);
            auto it = s.ints.find(function);
            return it == s.ints.end() ? 0 : it->second;
        }
        if (method == "GetProperties") {
            // The arguments are file, key and default; a missing one reads as an empty string.
            auto it = s.properties.find({arg(0), arg(1)});
            return it == s.properties.end() ? arg(2) : it->second;
        }
        if (method == "GetSupportLoginPlatform") return s.supportLogin.value_or(std::string());
        auto lookup = [&](const std::map<std::string, bool>& m) {
            auto it = m.find(arg(0));
            return it != m.end() && it->second;
        };
        if (method == "GetPrePay") return lookup(s.prePay);
        if (method == "GetReSendPay") return lookup(s.reSendPay);
        if (method == "IsSDKExist") return lookup(s.sdkExist);
        if (method == "ADIsLoad") return s.adIsLoad;
        throw NativeException("NoSuchMethodError: " + method);
    }
    using Request = FakeNativeSdk::Request;
};

}  // namespace

void FakeNativeSdk::Install() {
    state().installed = true;
    NativeRuntime::RegisterClass(c_className, std::make_shared<FakeClass>());
}

void FakeNativeSdk::Uninstall() {
    state().installed = false;
    NativeRuntime::UnregisterClass(c_className);
}

// Typed answers are keyed by FunctionName alone, without the module, and stay until overwritten or
// reset.
void FakeNativeSdk::ScriptString(const std::string& f, std::string v) { state().strings[f] = std::move(v); }
void FakeNativeSdk::ScriptBool(const std::string& f, bool v) { state().bools[f] = v; }
void FakeNativeSdk::ScriptInt(const std::string& f, int v) { state().ints[f] = v; }
void FakeNativeSdk::ScriptProperty(const std::string& file, const std::string& key, std::string value) {
    state().properties[{file, key}] = std::move(value);
}
void FakeNativeSdk::ScriptSupportLoginPlatform(std::string v) { state().supportLogin = std::move(v); }
void FakeNativeSdk::ScriptPrePay(const std::string& n, bool v) { state().prePay[n] = v; }
void FakeNativeSdk::ScriptReSendPay(const std::string& n, bool v) { state().reSendPay[n] = v; }
void FakeNativeSdk::ScriptSDKExist(const std::string& n, bool v) { state().sdkExist[n] = v; }
void FakeNativeSdk::ScriptADIsLoad(bool v) { state().adIsLoad = v; }
void FakeNativeSdk::ScriptFailure(const std::string& method) { state().failures.insert(method); }

// Rules add up instead of replacing each other: two for the same request both fire, in the order
// scripted.
void FakeNativeSdk::ScriptCallback(const std::string& moduleName, const std::string& functionName,
                                   nlohmann::ordered_json callback, int frames, int times) {
    state().callbacks.push_back({moduleName, functionName, std::move(callback), frames, times});
}

void FakeNativeSdk::SendCallback(const std::string& text, int frames) {
    NativeRuntime::SendToSceneObject(state().listener, "OnSDKCallBack", text, frames);
}

const std::vector<FakeNativeSdk::Request>& FakeNativeSdk::requests() { return state().requests; }

std::vector<FakeNativeSdk::Request> FakeNativeSdk::RequestsOf(const std::string& moduleName,
                                                              const std::string& functionName) {
    std::vector<Request> out;
    for (const auto& r : state().requests) {
        // An invalid request reads as having an empty ModuleName, so asking for a named module
        // leaves it out.
        if (r.text.empty() || r.Get("ModuleName") != moduleName) continue;
        if (!functionName.empty() && r.Get("FunctionName") != functionName) continue;
        out.push_back(r);
    }
    return out;
}

void FakeNativeSdk::ClearRequests() { state().requests.clear(); }

void FakeNativeSdk::Internal_Reset() {
    // Unregistered first, because the next line clears the flag that says whether this is needed.
    if (state().installed) NativeRuntime::UnregisterClass(c_className);
    state() = State{};
}

}  // namespace engine
