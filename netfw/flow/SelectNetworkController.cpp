/*
 * Posts form requests to the server-list service in a coroutine that repeats until a post succeeds
 * or the flag is cleared. Both public queries go through Request, which resolves the base address,
 * raises the static isRequesting flag and starts RequestLoop. The loop hands each outcome to the
 * caller's callback and reads the flag again only between posts.
 */
#include "netfw/flow/SelectNetworkController.h"

#include <memory>

#include "app/ApplicationManager.h"
#include "app/BehaviourRuntime.h"
#include "app/WebRequestTool.h"
#include "assets/URLManager.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "netfw/flow/GetServerDefine.h"
#include "netfw/flow/IChannelProperties.h"

namespace {

struct Reply {
    bool done = false;
    WebRequestTool::Error error;
    WebRequestTool::ReplyMap map;
};

// Built outside the routine: the callback is one plain value when awaited.
WebRequestTool::MapCallBack Receiver(const std::shared_ptr<Reply>& reply) {
    // The lambda owns a share of the reply, so the object bound by raw pointer lives as long as
    // the callback does.
    return WebRequestTool::MapCallBack::Bind(reply.get(), [reply](const WebRequestTool::Error& e,
                                                                  const WebRequestTool::ReplyMap& m) {
        reply->done = true;
        reply->error = e;
        reply->map = m;
    });
}

// The parameters are taken by value because the coroutine goes on after Request has returned;
// references would dangle.
engine::Routine RequestLoop(std::string address, WebRequestTool::Fields fields, SelectNetworkController::Answer callBack) {
    // Clearing the flag does not cut off a post under way: its outcome is still delivered, and the
    // loop ends at the next check.
    while (SelectNetworkController::isRequesting) {
        std::shared_ptr<Reply> reply = std::make_shared<Reply>();
        WebRequestTool::MapCallBack receiver = Receiver(reply);
        co_await WebRequestTool::AsyPost(address, fields, receiver);
        engine::Debug::Log("返回 http post");
        if (!reply->error) {
            // Cleared before the callback, so a new request started from inside it can raise the
            // flag again without this loop undoing that.
            SelectNetworkController::isRequesting = false;
            auto it = reply->map.find(GetServerDefine::SelectNetworkData);
            // A successful answer without the key gives an empty text, which callers can tell from
            // the none of a failed post.
            if (callBack) callBack(it == reply->map.end() ? std::string() : it->second);
            co_return;
        }
        engine::Debug::LogError(address + " GetSupportServers :" + *reply->error);
        if (callBack) callBack(std::nullopt);
        // Not every frame: a failing service is asked again after a pause.
        co_await engine::WaitForSecondsRealtime{SelectNetworkController::s_retryDelay};
    }
}

void Request(const std::string& path, WebRequestTool::Fields fields, SelectNetworkController::Answer callBack) {
    const std::string base = SelectNetworkController::URL();
    // Without an address the caller gets a single failure: no loop starts, nothing is retried and
    // the flag stays as it was.
    if (base.empty()) {
        engine::Debug::LogError("URI is null!");
        if (callBack) callBack(std::nullopt);
        return;
    }
    SelectNetworkController::isRequesting = true;
    BehaviourRuntime::Instance()->StartCoroutine(RequestLoop(base + path, std::move(fields), std::move(callBack)));
}

}  // namespace

std::string SelectNetworkController::GetURI() {
    std::string address = URLManager::GetURL("SelectServerURL").value_or("");
    const std::string property = ChannelProperty("SelectServerURL", "");
    if (!property.empty()) address = property;
    return address;
}

std::string SelectNetworkController::URL() {
    // The first non-empty address is kept, so later changes of the configuration or property have
    // no effect until the stored one is emptied, for example by SetURL with an empty text. An
    // empty result is looked up again on the next call.
    if (url.empty()) url = GetURI();
    return url;
}

void SelectNetworkController::SetURL(const std::string& value) { url = value; }

void SelectNetworkController::GetAllSupportServers(Answer callBack) {
    Request(GetServerDefine::ListenContext_getAllServers, {}, std::move(callBack));
}

void SelectNetworkController::GetSupportServer(engine::RuntimePlatform platform, const std::string& group,
                                               Answer callBack) {
    Request(GetServerDefine::ListenContext_getServer,
            {{GetServerDefine::ClientVersion, ApplicationManager::Version()},
             {GetServerDefine::ClientPlatform, engine::RuntimePlatformName(platform)},
             {GetServerDefine::Group, group}},
            std::move(callBack));
}

void SelectNetworkController::ResetForTests() {
    url.clear();
    isRequesting = false;
    s_retryDelay = 1.0f;
}
