#include "game/HttpMsg.h"

#include <nlohmann/json.hpp>
#include <limits>
#include <stdexcept>

namespace {

template <class T>
void read(const nlohmann::json& j, const char* name, T& field) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    try {
        if constexpr (std::is_same_v<T, std::string>) {
            field = it->template get<std::string>();
        } else {
            // Numbers only, in the field's range (no strings, booleans, fractions).
            if (!it->is_number_integer()) throw std::runtime_error("not a whole number");
            if (it->is_number_unsigned()) {
                const auto v = it->template get<std::uint64_t>();
                if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw std::runtime_error("out of range");
                field = static_cast<T>(v);
            } else {
                const auto v = it->template get<std::int64_t>();
                if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
                    throw std::runtime_error("out of range");
                field = static_cast<T>(v);
            }
        }
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error(std::string("account server reply: field ") + name + " has the wrong type");
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("account server reply: field ") + name + " is " + e.what());
    }
}

}  // namespace

std::string HttpMsg::ToJson() const {
    nlohmann::ordered_json j;
    j["action"] = action;
    j["key"] = key;
    j["challenge"] = challenge;
    j["strChallenge"] = strChallenge;
    j["account"] = account;
    j["server"] = server;
    j["password"] = password;
    j["nickname"] = nickname;
    j["state"] = state;
    j["playerId"] = playerId;
    j["serverUrl"] = serverUrl;
    return j.dump();
}

HttpMsg HttpMsg::FromJson(const std::string& text) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.what() quotes the text read last; the position is enough.
        throw std::runtime_error("account server reply is not JSON (error at byte " + std::to_string(e.byte) + ")");
    }
    if (!j.is_object()) throw std::runtime_error("account server reply is not a JSON object");
    HttpMsg m;
    read(j, "action", m.action);
    read(j, "key", m.key);
    read(j, "challenge", m.challenge);
    read(j, "strChallenge", m.strChallenge);
    read(j, "account", m.account);
    read(j, "server", m.server);
    read(j, "password", m.password);
    read(j, "nickname", m.nickname);
    read(j, "state", m.state);
    read(j, "playerId", m.playerId);
    read(j, "serverUrl", m.serverUrl);
    return m;
}
