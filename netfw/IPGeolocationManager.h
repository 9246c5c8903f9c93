#pragma once
// Asks five IP-geolocation services at once and hands the first usable
// answer to the caller, or nothing once every service failed. A component
// on its own scene object "[IPGeolocationManager]" kept across scene loads;
// its requests are routines on the main thread, each with a time-out.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Object.h"

struct IPGeolocationDetail {
    std::string formURI;
    float useTime = 0;
    std::optional<std::string> ipv4, ipv6;
    std::optional<std::string> country, country_code, city;

    // Nothing for an empty text; "." makes it IPv4, else ":" IPv6.
    void SetIP(const std::optional<std::string>& address);
    // The detail as a JSON object (absent values as null).
    std::string ToJson() const;
};

struct HttpResult {
    std::string uri;
    std::string error;
    std::string result;
    float startRequestTime = 0;
};

class IPGeolocationManager : public engine::Behaviour {
public:
    using Callback = std::function<void(const std::optional<IPGeolocationDetail>&)>;
    // Reads one service's reply into the detail; throws when unusable.
    using ParseJsonReultCallBack = std::function<void(IPGeolocationDetail& detail, const std::string& reply)>;

    // Scheme and host of each service, in table order (settings). An empty
    // entry fails at once with "URI is null".
    static inline std::array<std::string, 5> s_serviceAddresses{};
    // Time-out of each request, in seconds.
    static inline float s_requestTimeout = 10;
    static constexpr const char* c_paths[5] = {"/geoip", "/json", "/me.json", "/geoip", "/v2/free/self"};

    Callback OnIPGeolocationCallBack;
    bool isCallResult = false;
    int errorCallBackCount = 0;
    int maxRequest = 0;

    static IPGeolocationManager* GetIPGeolocation(Callback callback);
    void Run();
    // Nothing when the key is missing or null; other values as text.
    static std::optional<std::string> DicGetString(const nlohmann::json& obj, const std::string& key);
    void CallResult(const std::optional<IPGeolocationDetail>& detail);

    // The five readers, in table order.
    static void ReadService1(IPGeolocationDetail& d, const std::string& reply);
    static void ReadService2(IPGeolocationDetail& d, const std::string& reply);
    static void ReadService3(IPGeolocationDetail& d, const std::string& reply);
    static void ReadService4(IPGeolocationDetail& d, const std::string& reply);
    static void ReadService5(IPGeolocationDetail& d, const std::string& reply);

private:
    void RunHttpQuest(const std::string& uri, ParseJsonReultCallBack reader);
    void OnHttpResult(const HttpResult& r, const ParseJsonReultCallBack& reader);
};
