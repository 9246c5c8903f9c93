#pragma once
// Record tests: an empty record cache before and after each test, file
// helpers, and a file-size limit that makes writes fail (even for root).

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>

#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "engine/FileIO.h"

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override { RecordManager::CleanCache(); }
    void TearDown() override { RecordManager::CleanCache(); }

    static std::string RecordDir() { return engine::Application::persistentDataPath() + "/Record"; }
    static std::string RecordFile(const std::string& table) { return RecordDir() + "/" + table + ".json"; }

    static void WriteText(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::optional<std::string> ReadText(const std::string& path) { return engine::ReadWholeFile(path); }
};

// While it lives, no file may grow beyond `bytes`: writes past it fail with
// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
