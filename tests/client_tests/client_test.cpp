#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ClientFixture.h"
#include "client/Client.h"
#include "engine/Application.h"

namespace {

std::string sourceDir() {
    const char* d = std::getenv("MUSEUM_SOURCE_DIR");
    return d ? d : ".";
}

ClientOptions optionsFor(const std::string& scene) {
    std::string error;
    auto o = ParseClientOptions({"--res", sourceDir() + "/res", "--scene", scene, "--data",
                                 engine::Application::root(), "--frames", "30", "--virtual-clock"},
                                error);
    EXPECT_TRUE(o) << error;
    return *o;
}

std::string writeScene(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(engine::Application::root());
    std::string path = engine::Application::root() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

using ClientTest = ClientFixture;

}  // namespace

TEST(ClientOptions, ParsesAndRefusesArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // empty when accepted
    } cases[] = {
        {{"--frames", "10", "--mode", "QA"}, ""},
        {{"--seconds", "1.5"}, ""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a whole number of frames"},
        {{"--frames", "-1"}, "--frames needs a whole number of frames"},
        {{"--seconds", "1s"}, "--seconds needs a number of seconds"},
        {{"--mode", "Debug"}, "--mode must be Developing, QA or Release"},
        {{"--bogus"}, "unknown argument --bogus"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto o = ParseClientOptions(c.args, error);
        EXPECT_EQ(o.has_value(), std::string(c.error).empty()) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    auto o = ParseClientOptions({"--frames", "10", "--mode", "QA"}, error);
    EXPECT_EQ(*o->frames, 10);
    EXPECT_EQ(*o->mode, "QA");
}

TEST_F(ClientTest, RunsTheFirstSceneInEachMode) {
    for (const char* mode : {"Release", "Developing", "QA"}) {
        ResetAll();
        ClientOptions o = optionsFor("Scenes/Main.json");
        o.mode = mode;
        EXPECT_EQ(RunClient(o), 0) << mode;
        EXPECT_EQ(ClientBootStatus::s_enterCount, 1) << mode;
    }
}

TEST_F(ClientTest, BadSceneFilesAreNamedWithTheFaultAndExitNonZero) {
    struct Case {
        const char* file;
        const char* text;  // null: do not create the file
        const char* fault;
    } cases[] = {
        {"missing.json", nullptr, "cannot be opened"},
        {"broken.json", "{\"objects\": [", "not valid JSON"},
        {"unknown.json", R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         "no component class named Nope"},
        {"badvalue.json",
         R"({"objects": [{"name": "a", "components": [{"type": "ApplicationManager", "values": {"m_AppMode": 3}}]}]})",
         "m_AppMode"},
        {"empty.json", R"({"objects": []})", "holds no ApplicationManager"},
    };
    for (const auto& c : cases) {
        ResetAll();
        std::string path = c.text ? writeScene(c.file, c.text) : engine::Application::root() + "/" + c.file;
        ::testing::internal::CaptureStderr();
        int rc = RunClient(optionsFor(path));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 1) << c.file;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    }
}
