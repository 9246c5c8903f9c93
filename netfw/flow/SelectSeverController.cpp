/*
 * Downloads a server table in a coroutine, parses it and returns the rows that fit the given
 * channel, version and platform. Start records the request in static fields and launches the
 * routine, which retries failed downloads and passes successful ones through Filter. The static
 * www flag makes overlapping routines take turns.
 */
#include "netfw/flow/SelectSeverController.h"

#include "app/BehaviourRuntime.h"
#include "app/WebRequestTool.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "netfw/flow/DataTableExtend.h"

namespace {

// Works on its own copies of the arguments, so a later Start cannot change the address or filter
// of a routine still waiting or downloading.
engine::Routine DownLoadRoutine(std::string url, std::string version, engine::RuntimePlatform platform,
                                std::string channel, SelectSeverController::Completed callBack) {
    for (int attempt = 0; attempt < SelectSeverController::c_attempts; ++attempt) {
        while (SelectSeverController::www) co_await engine::NextFrame{};
        engine::Debug::Log("下载选服配置地址：" + url);
        SelectSeverController::www = true;
        auto request = engine::HttpClient::Get(url, WebRequestTool::s_timeout);
        co_await request;
        // Released before the result is handled, so a failure, a parsing exception or a callback
        // that calls Start cannot leave the others waiting.
        SelectSeverController::www = false;
        // Only a failed request is retried. A table that arrives but has no fitting row ends the
        // routine with an empty list.
        if (request->result() != engine::HttpResult::Success) {
            engine::Debug::LogError("SelectSeverController下载配置失败：" + url);
            co_await engine::NextFrame{};
            continue;
        }
        const std::string text = request->body();
        SelectSeverController::Rows rows = DataTableExtend::GetTableDatas<SelectNetworkData>(text);
        engine::Debug::Log("下载选服配置：" + text);
        engine::Debug::Log("DataTableExtend.GetTableDatas：" + std::to_string(rows.size()));
        SelectSeverController::Rows kept = SelectSeverController::Filter(rows, channel, version, platform);
        engine::Debug::Log("选择服务器数目：" + std::to_string(kept.size()));
        if (callBack) callBack(kept);
        co_return;
    }
    // Reached only when all attempts failed; none tells the caller so, as opposed to an empty
    // list.
    if (callBack) callBack(std::nullopt);
}

}  // namespace

void SelectSeverController::Start(const std::string& url, const std::string& version_,
                                  engine::RuntimePlatform platform_, const std::string& channel_,
                                  Completed callBack) {
    downLoadFilePath = url;
    version = version_;
    platform = platform_;
    channel = channel_;
    OnSelectServerComplete = callBack;
    engine::Debug::Log("选服version：" + version);
    engine::Debug::Log(std::string("选服platform：") + engine::RuntimePlatformName(platform));
    engine::Debug::Log("选服channel：" + channel);
    BehaviourRuntime::Instance()->StartCoroutine(DownLoadRoutine(url, version, platform, channel, callBack));
}

// Compares whole strings exactly, so "1.2" does not match an entry "1.2.0". An absent or empty
// list matches nothing.
bool SelectSeverController::StringArrayHaveItem(const std::optional<std::vector<std::string>>& list,
                                                const std::string& item) {
    if (!list) return false;
    for (const std::string& entry : *list)
        if (entry == item) return true;
    return false;
}

// A row must list the channel and also the version in the list of the given platform. With channel
// "GameCenter" and Android versions "1.2" and "1.3", a row is kept for an Android client at "1.3"
// and dropped at "1.4".
SelectSeverController::Rows SelectSeverController::Filter(const Rows& rows, const std::string& channel,
                                                          const std::string& version,
                                                          engine::RuntimePlatform platform) {
    Rows kept;
    for (const auto& row : rows) {
        if (!StringArrayHaveItem(row->m_channel, channel)) continue;
        // Stays null for a platform the switch does not name, and the row is then dropped.
        const std::vector<std::string>* versions = nullptr;
        switch (platform) {
            case engine::RuntimePlatform::LinuxPlayer:
            case engine::RuntimePlatform::LinuxEditor:
            case engine::RuntimePlatform::WindowsEditor:
            case engine::RuntimePlatform::OSXEditor: versions = &row->m_standaloneVersion; break;
            case engine::RuntimePlatform::IPhonePlayer: versions = &row->m_iosVersion; break;
            case engine::RuntimePlatform::Android: versions = &row->m_androidVersion; break;
        }
        if (versions && StringArrayHaveItem(*versions, version)) kept.push_back(row);
    }
    return kept;
}

void SelectSeverController::ResetForTests() {
    OnSelectServerComplete = nullptr;
    downLoadFilePath.clear();
    version.clear();
    channel.clear();
    // A flag left set would keep the next routine waiting for a download that no longer runs.
    www = false;
}
