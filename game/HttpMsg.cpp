/*
 * Turns the account server's record into JSON text and back. Writing emits the fields with their
 * defaults included, while reading starts from a default record and overwrites just what the reply
 * holds. A reply that cannot be read ends in a std::runtime_error whose text carries no reply
 * values.
 */
#include "game/HttpMsg.h"

#include <stdexcept>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "game/JsonFields.h"

namespace {

// One field through the strict server-JSON reader; a null keeps the default.
// A misfit keeps this reply's own texts, which name the field only.
template <class T>
void read(const nlohmann::json& j, const char* name, T& field) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    try {
        JsonFields::ReadValue(*it, field, name);
    } catch (const JsonFieldError&) {
        // ReadValue has refused the value, so this only picks the wording. For the int field
        // server, 1.5 or a quoted "7" is not a whole number, while 3000000000 is out of range.
        const char* what = std::is_same_v<T, std::string> ? " has the wrong type"
                           : !it->is_number_integer()     ? " is not a whole number"
                                                          : " is out of range";
        throw std::runtime_error(std::string("account server reply: field ") + name + what);
    }
}

}  // namespace

std::string HttpMsg::ToJson() const {
    // ordered_json keeps insertion order; plain nlohmann::json would sort the keys and put
    // "account" before "action".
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
    // dump throws when a string is not valid UTF-8, so the text fields must hold UTF-8; Base64
    // text does.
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
