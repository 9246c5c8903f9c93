#pragma once
// The account server's one JSON record, used for requests and replies. Every
// request body holds all eleven fields in declaration order. Main thread only.

#include <cstdint>
#include <string>

enum class HttpAction : int { EnUnknown = 0, EnLogin = 1, EnCreate = 2, EnGuestLogin = 3, EnCKey = 4, EnChallenge = 5 };

enum class HttpActionState : int {
    EnSuccess = 0,
    EnErrorAccountOrPassword = 1,
    EnAccountExist = 2,
    EnNicknameExist = 3,
    EnNicknameError = 4,
    EnErrorChallenge = 5,
};

struct HttpMsg {
    int action = 0;
    std::string key;           // Base64 public key (action 4)
    std::int64_t challenge = 0;
    std::string strChallenge;  // challenge answer (action 5)
    std::string account;       // DES, Base64
    int server = 1;
    std::string password;      // DES, Base64
    std::string nickname;      // DES, Base64
    int state = 0;             // 0 success, else an HttpActionState
    std::string playerId;      // Base64 of the decimal id
    std::string serverUrl;     // Base64 of host:port

    // The JSON object text of all eleven fields, in order.
    std::string ToJson() const;
    // Reads a JSON object; missing (or null) keys keep their defaults and
    // unknown keys are ignored. Throws std::runtime_error when the text is not
    // a JSON object or a value does not fit its field; the message never
    // quotes the text.
    static HttpMsg FromJson(const std::string& text);
};
