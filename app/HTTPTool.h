#pragma once
// Uploads one file as a multipart/form-data POST on a thread of its own; the
// server answers "ok" on success. The outcome text (the file path, then
// "上传完成 " or "上传失败 " and the reply, or "上传失败 \n" and the error)
// reaches the callback on the main thread, in a later frame; the log lines
// are written on the upload thread. The request times out (60 s).
// Start from the main thread.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/CallBack.h"

class HTTPTool {
public:
    static constexpr const char* DEFAULTENCODE = "utf-8";
    static constexpr std::chrono::milliseconds c_timeout{60000};

    struct UpLoadThread {
        std::string url;
        std::vector<std::string> files;
        std::vector<std::pair<std::string, std::string>> data;
        std::string encoding = DEFAULTENCODE;
        CallBack<const std::string&> callBack;

        // Runs the upload (blocking) and returns the outcome text.
        std::string Upload_Request() const;
    };

    // Starts the upload and returns at once.
    static void Upload_Request_Thread(const std::string& url, const std::string& filePath,
                                      const CallBack<const std::string&>& callBack);
    // "---------------------------" and the local time in 100-ns ticks since year 1, in lower-case hex.
    static std::string MakeBoundary();
    // Waits for every started upload (tests, quit).
    static void JoinAll();
};
