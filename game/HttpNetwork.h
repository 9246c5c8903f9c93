#pragma once
// The account server's HTTP client: posts one HttpMsg as JSON to
// GameSettings::AccountServerURL and hands the reply to a callback.
//
//   StartCoroutine(HttpNetwork::Instance()->Post(msg,
//       HttpNetwork::ReplyCallback::Bind(account, &PlayerAccountStorage::OnPreloginCKey),
//       HttpNetwork::ErrorCallback::Bind(account, &PlayerAccountStorage::OnResponseError)));
//
// A reply of state 0 goes to the reply callback, any other to the error
// callback with its action and state. No reply (cannot connect, time-out)
// or an HTTP error status shows the notice "cannot connect server" and calls
// neither; a body that is not the record is logged and calls neither. Bodies
// are never logged. Main thread only.

#include <chrono>

#include "app/CallBack.h"
#include "engine/Routine.h"
#include "game/HttpMsg.h"

class HttpNetwork {
public:
    using ReplyCallback = CallBackR<bool, const HttpMsg&>;
    using ErrorCallback = CallBack<int, int>;  // action, state

    static constexpr const char* c_contentType = "application/json;charset=utf-8";
    static constexpr const char* c_cannotConnect = "cannot connect server";
    static constexpr std::chrono::milliseconds c_timeout{10000};

    // The one client, created on first use.
    static HttpNetwork* Instance();

    // The routine of one request; run it on a scene behaviour.
    engine::Routine Post(HttpMsg msgRequest, ReplyCallback callback, ErrorCallback error);

    // Connect and transfer time-out of each request; then "cannot connect server".
    std::chrono::milliseconds Timeout = c_timeout;
};
