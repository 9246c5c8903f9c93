#pragma once
// The log file of the run: every message copied into "Log/<name>.txt" of the
// persistent folder, and the stored log files for the developer menu.
//
// Despite its name it starts no thread: Log runs on whatever thread logged;
// one lock covers writing an entry and closing, so entries never interleave
// and a message that arrives after Close is dropped. Init, Close and the file
// list run on the main thread.

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "console/LogInfo.h"

class LogOutPutThread {
public:
    static constexpr const char* LogPath = "Log";
    static constexpr const char* expandName = "txt";
    // How many log files stay in the folder once a new one is opened (the new
    // one included); older ones are deleted.
    static inline int s_keepLogFileCount = 10;

    // Opens a new file named for this run (a file of the same name is
    // replaced). A failure logs "LogOutPutThread Init Exception:" + the reason
    // and leaves the writer closed.
    void Init();
    // Writes one entry. Any thread; nothing for a missing entry or a closed writer.
    void Log(const LogInfo* info);
    void Close();
    // When a file is open: goes on in a new file named for now (the open one
    // may have been deleted from under it). Main thread.
    void Reopen();
    bool IsOpen();
    // The path of the open file ("" when none).
    std::string CurrentPath();

    // Names (no folder, no extension) of the ".txt" files in the log folder,
    // which is created when missing.
    static std::vector<std::string> GetLogFileNameList();
    static std::string GetPath(const std::string& logName);
    static std::string LoadLogContent(const std::string& logName);
    // The file name of a run started now: product name, "_Android_", device
    // identifier, then the local time as "_yyyyMMdd#HH_mm_ss" (only the date
    // goes through the format, so braces in the names stay as they are).
    static std::string BuildFileName();

    void UpLoadLogic(const std::string& /*path*/) {}
    void ExitLogic() {}
    void Pause() {}

private:
    static std::string NewFilePath(const std::string& folder);
    static void RemoveOldLogFiles(const std::string& folder, const std::string& keep);

    std::mutex m_lock;
    std::ofstream mLogWriter;  // guarded by m_lock
    std::string m_path;        // guarded by m_lock
};
