/*
 * Writes log messages to one file per run, limits how many such files stay on disk, and lists and
 * reads the stored ones. Init replaces the open file under the lock that Log also takes, so a
 * message lands entirely in one file or is dropped when none is open. File names carry the local
 * time, which serves both as the identity of a run and as a sort key. The lock is not recursive,
 * so methods that take it must not call one another while holding it.
 */
#include "console/LogOutPutThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/PathTool.h"
#include "app/ResourceIOTool.h"
#include "engine/Application.h"

namespace fs = std::filesystem;

namespace {

const std::string c_dashes(117, '-');

std::tm localNow() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // Fills the caller's own structure; the plain localtime shares one buffer, which logging
    // threads could overwrite for each other.
    localtime_r(&t, &tm);
    return tm;
}

std::string nowText() {
    const std::tm tm = localNow();
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

std::string logFolder() { return PathTool::GetAbsolutePath(ResLoadLocation::Persistent, LogOutPutThread::LogPath); }

}  // namespace

std::string LogOutPutThread::BuildFileName() {
    const std::tm tm = localNow();
    char date[48];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The zero padding makes
    // names with the same prefix sort by time as plain text.
    std::snprintf(date, sizeof date, "_%04d%02d%02d#%02d_%02d_%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return engine::Application::productName + "_Android_" + engine::SystemInfo::deviceUniqueIdentifier + date;
}

void LogOutPutThread::Init() {
    std::string error;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (mLogWriter.is_open()) mLogWriter.close();
        m_path.clear();
        try {
            const std::string folder = logFolder();
            // The exceptions thrown here and by the file system calls end in the catch below,
            // which leaves the writer closed and the path empty.
            if (folder.empty()) throw std::runtime_error("no persistent folder");
            fs::create_directories(folder);
            const std::string path = NewFilePath(folder);
            std::error_code ec;
            // The error code form doesn't throw, so a file that isn't there, the usual case, is no
            // failure.
            fs::remove(path, ec);
            mLogWriter.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
            if (!mLogWriter.is_open()) throw std::runtime_error("cannot open " + path);
            m_path = path;
            // Comes after the open, so old logs are deleted only when a new file has taken its
            // place.
            RemoveOldLogFiles(folder, path);
        } catch (const std::exception& e) {
            if (mLogWriter.is_open()) mLogWriter.close();
            m_path.clear();
            error = e.what();
        }
    }
    // Logged outside the lock: the writer may be subscribed to the log already.
    if (!error.empty()) engine::Debug::LogError("LogOutPutThread Init Exception:" + error);
}

std::string LogOutPutThread::NewFilePath(const std::string& folder) {
    return folder + "/" + BuildFileName() + "." + expandName;
}

void LogOutPutThread::RemoveOldLogFiles(const std::string& folder, const std::string& keep) {
    // A count of zero or less turns the deletion off and keeps every file.
    if (s_keepLogFileCount <= 0) return;
    struct Entry {
        fs::file_time_type time;
        fs::path path;
    };
    std::vector<Entry> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".txt") continue;
        // The open file is left out of the list and so can't be deleted; the loop at the end
        // counts it separately.
        if (e.path() == fs::path(keep)) continue;
        files.push_back({e.last_write_time(ec), e.path()});
    }
    // Newest first; the open file counts as the newest.
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        // Files with equal times fall back to the name, whose time stamp puts the later run first.
        return a.time != b.time ? a.time > b.time : a.path.filename() > b.path.filename();
    });
    // With a limit of 10, the nine newest old files stay beside the open one. Of 12 old files,
    // indices 9, 10 and 11 are deleted.
    for (size_t i = static_cast<size_t>(s_keepLogFileCount) - 1; i < files.size(); ++i) fs::remove(files[i].path, ec);
}

void LogOutPutThread::Log(const LogInfo* info) {
    if (!info) return;
    // Taken before waiting for the lock, so the stamp is close to the moment of logging. Threads
    // that wait may therefore write stamps slightly out of order.
    const std::string time = nowText();
    std::lock_guard<std::mutex> lock(m_lock);
    if (!mLogWriter.is_open()) return;
    // Errors, asserts and exceptions are framed by dashes and keep their stack trace; for other
    // types the trace is left out.
    switch (info->m_logType) {
        case engine::LogType::Error:
        case engine::LogType::Assert:
        case engine::LogType::Exception:
            mLogWriter << c_dashes << '\n'
                       << time << '\t' << info->m_logContent << "\n\n"
                       << info->m_logTrack << '\n'
                       << c_dashes << '\n';
            break;
        default: mLogWriter << time << '\t' << info->m_logContent << '\n'; break;
    }
    // Hands each entry to the system at once, so entries already written survive if the process
    // ends abruptly.
    mLogWriter.flush();
}

void LogOutPutThread::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (mLogWriter.is_open()) mLogWriter.close();
    m_path.clear();
}

void LogOutPutThread::Reopen() {
    // IsOpen has released the lock by the time Init takes it; holding it across both would block
    // this thread on itself.
    if (IsOpen()) Init();
}

bool LogOutPutThread::IsOpen() {
    std::lock_guard<std::mutex> lock(m_lock);
    return mLogWriter.is_open();
}

std::string LogOutPutThread::CurrentPath() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_path;
}

std::vector<std::string> LogOutPutThread::GetLogFileNameList() {
    std::vector<std::string> names;
    const std::string folder = logFolder();
    if (folder.empty()) return names;
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string path = e.path().string();
        // The length test comes first because the subtraction would wrap around for a path shorter
        // than four characters. A file "run.txt" is listed as "run".
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0) names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string LogOutPutThread::GetPath(const std::string& logName) {
    // Takes the bare names that GetLogFileNameList returns, since folder and extension are added
    // here.
    return PathTool::GetRelativelyPath(logFolder(), logName, expandName);
}

std::string LogOutPutThread::LoadLogContent(const std::string& logName) {
    return ResourceIOTool::ReadStringByFile(GetPath(logName));
}
