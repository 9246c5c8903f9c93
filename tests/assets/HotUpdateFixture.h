/*
 * Sets up both sides of a hot update, a shipped bundle set and one on a local file server, and
 * records how the update runs. A test calls Ship and Serve to build the sets, then RunUpdate,
 * which starts the update against the server, stores each callback as a Report and pumps frames
 * until Ended() sees a final status. Afterwards the test can read the reports, the downloads the
 * server saw and the saved records. SetUp must run first, since it fixes the version and server
 * root from which the server paths are made.
 */
#pragma once
// Hot-update tests: a shipped bundle set in the streaming folder and a server
// set served by the local file server in the server layout.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AssetsFixture.h"
#include "assets/HotUpdateManager.h"
#include "assets/MemoryManager.h"
#include "engine/Application.h"
#include "engine/BundleBuilder.h"
#include "engine/FileIO.h"
#include "support/PumpFrames.h"
#include "support/peers/FileServer.h"

// Holds copies of the values at one callback, so later changes to the load state, which the
// callback reaches through a pointer, cannot alter earlier entries.
struct Report {
    HotUpdateStatusEnum status;
    float progress;
    bool isDone;
    bool isFailed;
};

class HotUpdateFixture : public AssetsFixture {
public:
    using Bundles = std::map<std::string, std::string>;  // bundle name -> its one text asset's content

protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        HotUpdateManager::ResetForTests();
        MemoryManager::ResetForTests();
        engine::Application::version = "1.0";
        m_serverRoot = engine::Application::root() + "/server";
        server = std::make_unique<peers::FileServer>(peers::FileServerOptions{0, m_serverRoot, nullptr});
    }
    void TearDown() override {
        server.reset();
        HotUpdateManager::ResetForTests();
        MemoryManager::ResetForTests();
        AssetsFixture::TearDown();
    }

    // Builds a set: every bundle (asset named after the bundle), the resources
    // manifest bundle, the manifest "StreamingAssets" and the version bundle.
    static void BuildSet(const std::string& out, int large, int small, const Bundles& bundles,
                         const std::string& tag) {
        namespace fs = std::filesystem;
        // The tag keeps the shipped and the server sources apart, as both lie under the same root.
        const std::string src = engine::Application::root() + "/src-" + tag;
        std::string manifest = "key\tPath\n";
        std::string description = R"({"bundles": [)";
        bool first = true;
        for (const auto& [name, content] : bundles) {
            Write(src + "/" + name + "/" + name + ".txt", content);
            manifest += name + "\t" + name + "\n";
            description += std::string(first ? "" : ",") + R"({"name": ")" + name + R"(", "files": [")" + name +
                           "/" + name + R"(.txt"]})";
            first = false;
        }
        Write(src + "/ResourcesManifest.txt", manifest);
        // With no bundles first is still true, so this entry gets no leading comma and the JSON
        // stays valid.
        description += std::string(first ? "" : ",") + R"({"name": "resourcesmanifest", "files": ["ResourcesManifest.txt"]}]})";
        Write(src + "/bundles.json", description);
        auto built = engine::BundleBuilder::Build(src, out);
        // A failed ASSERT leaves only this function; the test that called Ship or Serve carries
        // on.
        ASSERT_TRUE(built.ok) << built.error;
        // The version bundle stands outside the manifest.
        Write(src + "/Version.json",
              R"({"LargeVersion": )" + std::to_string(large) + R"(, "SmallVerson": )" + std::to_string(small) + "}");
        Write(src + "/version.json", R"({"manifest": "VersionManifest", "bundles": [{"name": "version", "files": ["Version.json"]}]})");
        // The version bundle is built in a folder of its own and only its file is copied, so
        // nothing else from this second build reaches the set.
        const std::string tmp = src + "/version-out";
        built = engine::BundleBuilder::Build(src, tmp, "version.json");
        ASSERT_TRUE(built.ok) << built.error;
        // Overwriting lets a test build into the same folder again, for example to serve a newer
        // version later.
        fs::copy_file(tmp + "/version", out + "/version", fs::copy_options::overwrite_existing);
    }

    void Ship(int large, int small, const Bundles& bundles) {
        BuildSet(engine::Application::streamingAssetsPath(), large, small, bundles, "shipped");
    }
    void Serve(int large, int small, const Bundles& bundles) {
        BuildSet(ServerFolder(), large, small, bundles, "server");
    }
    // Reads the version at each call: with "1.0" the folder ends in /Android/1.0. A test that
    // changes the version must do so before Serve, or the set lands in the old folder.
    // ServerTarget has to follow the same layout.
    std::string ServerFolder() const { return m_serverRoot + "/Android/" + engine::Application::version; }
    std::string ServerTarget(const std::string& file) const { return "/Android/" + engine::Application::version + "/" + file; }
    static std::string Persistent(const std::string& file) { return engine::Application::persistentDataPath() + "/Resources/" + file; }

    // Starts the update and pumps frames until it reports an end state.
    bool RunUpdate(std::chrono::seconds bound = std::chrono::seconds(20)) {
        // Without this, Ended() could answer from the last report of an earlier run and stop the
        // pumping at once.
        reports.clear();
        HotUpdateManager::StartHotUpdate(server->Url(), HotUpdateCallBack::Bind(this, [this](const HotUpdateStatusInfo& info) {
            reports.push_back({info.m_status, info.m_loadState->progress, info.m_loadState->isDone, info.isFailed});
        }));
        return testsupport::PumpUntil([this] { return Ended(); }, bound);
    }
    // Any status other than the three progress ones counts as the end, failures included, so a new
    // progress status must be added here or RunUpdate stops too early.
    bool Ended() const {
        if (reports.empty()) return false;
        auto s = reports.back().status;
        return s != HotUpdateStatusEnum::DownLoadingVersionFile && s != HotUpdateStatusEnum::DownLoadingManifestFile &&
               s != HotUpdateStatusEnum::Updating;
    }
    // Needs at least one report, because back() on an empty vector is undefined; check the result
    // of RunUpdate first.
    HotUpdateStatusEnum Last() const { return reports.back().status; }
    // The bundle downloads the server saw (version and manifest left out).
    std::vector<std::string> BundleGets() const {
        // Keeps the order and repeats of the requests, so a bundle fetched twice appears twice.
        // Only the part after the last slash is kept: /Android/1.0/a becomes a.
        std::vector<std::string> out;
        for (const std::string& g : server->Gets())
            if (g != ServerTarget("version") && g != ServerTarget("StreamingAssets")) out.push_back(g.substr(g.rfind('/') + 1));
        return out;
    }
    // A missing record reads as the text "null", which tests can compare directly.
    static std::string Recorded(const std::string& name) {
        return RecordManager::GetStringRecord("HotUpdateRecord", name, "null");
    }
    static bool UseHotUpdate() { return RecordManager::GetBoolRecord("HotUpdateRecord", "UseHotUpdate", false); }

    std::unique_ptr<peers::FileServer> server;
    std::vector<Report> reports;

private:
    std::string m_serverRoot;
};
