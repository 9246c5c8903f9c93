/*
 * Asks five HTTP services at the same time for the device's location and reports a single outcome:
 * the first reply that can be read, or none once all five have failed. GetIPGeolocation creates
 * the object and Run starts one coroutine for each service. OnHttpResult hands a reply to the
 * reader for that service's field names, and CallResult, which every outcome passes, uses a flag
 * and a failure count to decide whether the caller hears of it.
 */
#include "netfw/IPGeolocationManager.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(IPGeolocationManager, engine::Behaviour);

void IPGeolocationDetail::SetIP(const std::optional<std::string>& address) {
    if (!address || address->empty()) return;
    if (address->find('.') != std::string::npos) ipv4 = *address;
    else if (address->find(':') != std::string::npos) ipv6 = *address;
}

std::string IPGeolocationDetail::ToJson() const {
    nlohmann::ordered_json j;
    auto put = [&](const char* k, const std::optional<std::string>& v) {
        // Absent values are written as null, so the output has the same keys in the same order
        // each time.
        j[k] = v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
    };
    j["formURI"] = formURI;
    j["useTime"] = useTime;
    put("ipv4", ipv4);
    put("ipv6", ipv6);
    put("country", country);
    put("country_code", country_code);
    put("city", city);
    return j.dump();
}

std::optional<std::string> IPGeolocationManager::DicGetString(const nlohmann::json& obj, const std::string& key) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    // Other kinds come back as their JSON text: the number 42 gives "42" and true gives "true".
    return it->is_string() ? it->get<std::string>() : it->dump();
}

namespace {
std::string ReplySize(const std::string& reply) { return "<" + std::to_string(reply.size()) + " bytes>"; }
// A parse error quotes the text it read: only its kind is logged.
std::string ReadErrorText(const std::exception& e) {
    if (dynamic_cast<const nlohmann::json::parse_error*>(&e)) return "the reply is not JSON";
    return e.what();
}
nlohmann::json ParseObject(const std::string& reply) {
    auto j = nlohmann::json::parse(reply);
    // DicGetString finds nothing in an array or a number, so without this test such a reply would
    // pass as an answer with no fields.
    if (!j.is_object()) throw std::runtime_error("reply is not a JSON object");
    return j;
}
// Shared by the readers: "city" has the same name in each service, the other three names are
// passed in. A missing field stays absent and is no error.
void ReadFlat(IPGeolocationDetail& d, const nlohmann::json& j, const char* ip, const char* country,
              const char* code) {
    d.SetIP(IPGeolocationManager::DicGetString(j, ip));
    d.city = IPGeolocationManager::DicGetString(j, "city");
    d.country = IPGeolocationManager::DicGetString(j, country);
    d.country_code = IPGeolocationManager::DicGetString(j, code);
}
}  // namespace

void IPGeolocationManager::ReadService1(IPGeolocationDetail& d, const std::string& reply) {
    ReadFlat(d, ParseObject(reply), "ip", "country", "country_code");
}

void IPGeolocationManager::ReadService2(IPGeolocationDetail& d, const std::string& reply) {
    auto j = ParseObject(reply);
    // This service reports its own failures inside a reply that arrived normally. A missing status
    // counts as failure too; the exception lets the other services decide.
    if (DicGetString(j, "status") != std::optional<std::string>("success"))
        throw std::runtime_error(d.formURI + " GetHttpResult status not success:" + ReplySize(reply));
    ReadFlat(d, j, "query", "country", "countryCode");
}

void IPGeolocationManager::ReadService3(IPGeolocationDetail& d, const std::string& reply) {
    auto j = ParseObject(reply);
    auto it = j.find("ip");
    // Here "ip" is an object that holds the address and the location together. If it is anything
    // else, an empty object stands in and the fields stay absent.
    nlohmann::json inner = (it != j.end() && it->is_object()) ? *it : nlohmann::json::object();
    ReadFlat(d, inner, "ip", "country", "country_code");
}

void IPGeolocationManager::ReadService4(IPGeolocationDetail& d, const std::string& reply) { ReadService1(d, reply); }

void IPGeolocationManager::ReadService5(IPGeolocationDetail& d, const std::string& reply) {
    ReadFlat(d, ParseObject(reply), "ipAddress", "countryName", "countryCode");
}

IPGeolocationManager* IPGeolocationManager::GetIPGeolocation(Callback callback) {
    auto* go = engine::GameObject::Create("[IPGeolocationManager]");
    engine::GameObject::DontDestroyOnLoad(go);
    auto* m = go->AddComponent<IPGeolocationManager>();
    // Stored before Run, because a request without an address reports its failure at once. The
    // returned pointer must not be used after the callback has received none, as the game object
    // is destroyed then.
    m->OnIPGeolocationCallBack = std::move(callback);
    m->Run();
    return m;
}

void IPGeolocationManager::Run() {
    isCallResult = false;
    errorCallBackCount = 0;
    maxRequest = 0;
    const ParseJsonReultCallBack readers[5] = {ReadService1, ReadService2, ReadService3, ReadService4, ReadService5};
    // Each request counts before any starts, so a failure that arrives at
    // once cannot end the lookup early.
    maxRequest = 5;
    for (int i = 0; i < 5; ++i) {
        // A service without an address gets an empty URI instead of a bare path. Its request then
        // fails without network traffic but still counts towards the five.
        std::string uri = s_serviceAddresses[i].empty() ? std::string() : s_serviceAddresses[i] + c_paths[i];
        RunHttpQuest(uri, readers[i]);
    }
}

namespace {
// Takes its arguments by value: the coroutine outlives the call that starts it, so references to
// the caller's texts would dangle after the wait. Both the early exit and the normal end call
// callBack once, which the failure count relies on.
engine::Routine GetHttpResult(std::string uri, float timeout, std::function<void(const HttpResult&)> callBack) {
    HttpResult r;
    r.uri = uri;
    r.startRequestTime = engine::Time::realtimeSinceStartup;
    if (uri.empty()) {
        r.error = "URI is null";
        callBack(r);
        co_return;
    }
    // The timeout is given in seconds: 2.5 becomes 2500 ms.
    auto req = engine::HttpClient::Get(uri, std::chrono::milliseconds(static_cast<long>(timeout * 1000)));
    co_await std::static_pointer_cast<engine::AsyncOperation>(req);
    if (req->result() == engine::HttpResult::Success) r.result = req->body();
    else r.error = req->error().empty() ? std::string("request failed") : req->error();
    callBack(r);
}
}  // namespace

void IPGeolocationManager::RunHttpQuest(const std::string& uri, ParseJsonReultCallBack reader) {
    // The callback holds a plain this. CallResult destroys the object only on the fifth failure,
    // when no request is left to report.
    StartCoroutine(GetHttpResult(uri, s_requestTimeout, [this, reader](const HttpResult& r) { OnHttpResult(r, reader); }));
}

void IPGeolocationManager::OnHttpResult(const HttpResult& r, const ParseJsonReultCallBack& reader) {
    if (!r.error.empty()) {
        engine::Debug::LogError(r.uri + " GetHttpResult error:" + r.error);
        CallResult(std::nullopt);
        return;
    }
    IPGeolocationDetail d;
    d.formURI = r.uri;
    d.useTime = engine::Time::realtimeSinceStartup - r.startRequestTime;
    try {
        // An exception from the reader counts as a failed request, just like a network error, so
        // one malformed reply does not end the lookup.
        reader(d, r.result);
    } catch (const std::exception& e) {
        // The reply is the device's location: its size is logged, never its text.
        engine::Debug::LogError(r.uri + "GetHttpResult 解析失败:" + ReplySize(r.result) + "\n" + ReadErrorText(e));
        CallResult(std::nullopt);
        return;
    }
    engine::Debug::Log(r.uri + " 返回信息:[" + std::to_string(d.useTime) + "]\n res:" + ReplySize(r.result));
    CallResult(d);
}

void IPGeolocationManager::CallResult(const std::optional<IPGeolocationDetail>& detail) {
    // Once an outcome was reported, later replies and failures are dropped.
    if (isCallResult) return;
    if (!detail) {
        ++errorCallBackCount;
        // With maxRequest at 5, four failures stay silent and the fifth reports none.
        if (errorCallBackCount >= maxRequest) {
            isCallResult = true;
            // Copied first, so the call after Destroy does not read a member of the destroyed
            // object.
            auto cb = OnIPGeolocationCallBack;
            engine::GameObject::Destroy(gameObject());
            if (cb) cb(std::nullopt);
        }
        return;
    }
    // Set before the callback runs, so nothing it triggers can cause a second report.
    isCallResult = true;
    if (OnIPGeolocationCallBack) OnIPGeolocationCallBack(detail);
}
