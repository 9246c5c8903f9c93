/*
 * Posts a request to the account server in a coroutine that sleeps until the transfer ends, then
 * sorts the outcome. HttpMsg does the conversion both ways, and the reply's state decides which
 * callback gets it.
 */
#include "game/HttpNetwork.h"

#include "app/Upward.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "game/GameSettings.h"
#include "game/IScreenServices.h"

HttpNetwork* HttpNetwork::Instance() {
    static HttpNetwork s_instance;
    return &s_instance;
}

// The message and both callbacks are taken by value, so they live in the coroutine frame and are
// still there after the wait.
engine::Routine HttpNetwork::Post(HttpMsg msgRequest, ReplyCallback callback, ErrorCallback error) {
    auto request = engine::HttpClient::Post(GameSettings::AccountServerURL, msgRequest.ToJson(), c_contentType, Timeout);
    co_await request;
    engine::Debug::Log("account server response code: " + std::to_string(request->responseCode()));
    if (request->result() != engine::HttpResult::Success) {
        CallUpward(&IScreenServices::Notice, c_cannotConnect, "", 0.75f);
        engine::Debug::LogError("account server request failed: " + request->error());
        co_return;
    }
    HttpMsg reply;
    try {
        reply = HttpMsg::FromJson(request->body());
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
        co_return;
    }
    if (reply.state == static_cast<int>(HttpActionState::EnSuccess))
        callback.Invoke(reply);
    else
        error.Invoke(reply.action, reply.state);
}
