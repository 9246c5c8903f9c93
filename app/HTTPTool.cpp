/*
 * Builds a multipart body, posts it from a worker thread and hands the outcome back through
 * Engine::Post. Upload_Request_Thread packs the request into a shared UpLoadThread and adds a
 * thread to a single list guarded by s_threadsLock. That thread blocks in Upload_Request, then
 * posts the callback with the text it returned. Finished threads stay in the list until JoinAll or
 * program exit joins them.
 */
#include "app/HTTPTool.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>

#include "engine/Engine.h"
#include "engine/HttpUpload.h"
#include "engine/Log.h"

namespace {

std::mutex s_threadsLock;
// The holder joins at exit because destroying a std::thread that is still joinable calls
// std::terminate. Hold s_threadsLock while using the returned reference.
std::vector<std::thread>& Threads() {
    static struct Holder {
        std::vector<std::thread> threads;
        ~Holder() {
            for (auto& t : threads)
                if (t.joinable()) t.join();
        }
    } holder;
    return holder.threads;
}

}  // namespace

std::string HTTPTool::MakeBoundary() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    // Uploads may build boundaries at the same time: localtime_r fills this local tm, where
    // localtime would share one static buffer.
    localtime_r(&t, &local);
    // Ticks of the Unix epoch since 0001-01-01, plus the local offset.
    constexpr long long kEpochTicks = 621355968000000000LL;
    // Nanoseconds / 100 gives ticks; tm_gmtoff is in seconds, so UTC+1 adds 3600 * 10000000 =
    // 36000000000.
    const long long ticks =
        kEpochTicks + duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100 + local.tm_gmtoff * 10000000LL;
    std::ostringstream out;
    out << "---------------------------" << std::hex << ticks;
    return out.str();
}

std::string HTTPTool::UpLoadThread::Upload_Request() const {
    const std::string f = files.empty() ? std::string() : files.front();
    engine::Debug::Log("Upload_Request " + url);
    const std::string boundary = MakeBoundary();
    const std::string separator = "\r\n--" + boundary + "\r\n";
    const std::string closing = "\r\n--" + boundary + "--\r\n";
    std::string prefix;
    for (const auto& [name, value] : data)
        prefix += separator + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
    // One file: the body streams it between the part header and the closing line.
    const std::string fileName = std::filesystem::path(f).filename().string();
    prefix += separator + "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
              "\"\r\nContent-Type: text/plain\r\n\r\n";
    engine::HttpUploadResult result = engine::HttpUpload::PostFile(
        url, "multipart/form-data; boundary=" + boundary, prefix, f, closing, c_timeout);
    std::string outcome;
    // The error is tested before the body, and the reply must equal "ok" exactly: "ok\n" counts as
    // a failure.
    if (!result.error.empty()) {
        outcome = f + "上传失败 \n" + result.error;
        engine::Debug::Log(outcome);
    } else if (result.body == "ok") {
        engine::Debug::Log(f + " 上传完成 " + result.body);
        outcome = f + "上传完成 " + result.body;
    } else {
        outcome = f + "上传失败 " + result.body;
        engine::Debug::Log(outcome);
    }
    return outcome;
}

void HTTPTool::Upload_Request_Thread(const std::string& url, const std::string& filePath,
                                     const CallBack<const std::string&>& callBack) {
    // Both lambdas hold this pointer, so the callback outlives the thread that posts it.
    auto upload = std::make_shared<UpLoadThread>();
    upload->url = url;
    upload->files = {filePath};
    upload->callBack = callBack;
    std::lock_guard lock(s_threadsLock);
    Threads().emplace_back([upload] {
        std::string outcome = upload->Upload_Request();
        engine::Engine::Post([upload, outcome] {
            if (upload->callBack) upload->callBack.Invoke(outcome);
        });
    });
}

void HTTPTool::JoinAll() {
    std::vector<std::thread> threads;
    {
        // Swapping under the lock and joining outside it lets new uploads start meanwhile; those
        // are not waited for. Posted callbacks may still be pending on return.
        std::lock_guard lock(s_threadsLock);
        threads.swap(Threads());
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}
