// Test entry: every test starts with a fresh engine in a private data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace {

std::filesystem::path ProcessRoot() {
    return std::filesystem::temp_directory_path() / ("museum-test-" + std::to_string(::getpid()));
}

class FreshEngine : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        namespace fs = std::filesystem;
        std::string root = (ProcessRoot() / (std::string(info.test_suite_name()) + "." + info.name())).string();
        std::error_code ec;
        fs::remove_all(root, ec);
        engine::Engine::Reset();
        engine::Application::SetRoot(root);
        engine::PlayerPrefs::Reload();
        engine::Debug::SetLogEnabled(true);
        engine::Debug::SetMainThread();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { engine::Engine::Reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Quiet by default; MUSEUM_TEST_LOG=1 shows the engine log.
    if (!std::getenv("MUSEUM_TEST_LOG")) engine::Debug::SetSink(nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngine);
    const int result = RUN_ALL_TESTS();
    engine::Engine::Reset();
    // The data folders go with the run; MUSEUM_TEST_KEEP=1 keeps them to look at.
    if (!std::getenv("MUSEUM_TEST_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(ProcessRoot(), ec);
    }
    return result;
}
