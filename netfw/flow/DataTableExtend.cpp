/*
 * Runs one HTTP GET as a coroutine on the shared runtime behaviour and reports the body or an
 * error text through the callback. A failure is always told by the error argument, so an empty
 * body with no error counts as success.
 */
#include "netfw/flow/DataTableExtend.h"

#include "app/BehaviourRuntime.h"
#include "app/WebRequestTool.h"
#include "engine/HttpClient.h"
#include "engine/Routine.h"

namespace {

// Takes its arguments by value so that the coroutine owns copies that outlive DownLoadText's
// references across the co_await.
engine::Routine DownLoadRoutine(std::string url, DataTableExtend::TextCallBack callBack) {
    if (url.empty()) {
        engine::Debug::LogError("下载数据失败URL is null");
        callBack("", std::string("url is null"));
        co_return;
    }
    auto request = engine::HttpClient::Get(url, WebRequestTool::s_timeout);
    co_await request;
    if (request->result() != engine::HttpResult::Success) {
        std::string error = request->error().empty() ? std::string("request failed") : request->error();
        engine::Debug::LogError("下载数据失败URL:" + url + "\n error:" + error);
        callBack("", error);
        co_return;
    }
    callBack(request->body(), std::nullopt);
}

}  // namespace

void DataTableExtend::DownLoadText(const std::string& url, TextCallBack callBack) {
    try {
        BehaviourRuntime::Instance()->StartCoroutine(DownLoadRoutine(url, callBack));
    } catch (const std::exception& e) {
        if (callBack) callBack("", std::string(e.what()));
    }
}
