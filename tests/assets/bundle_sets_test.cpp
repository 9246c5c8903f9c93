/*
 * Parses the JSON bundle descriptions and the tab-separated manifests of the source tree into maps
 * and cross-checks them, without loading any bundle. The helpers report malformed input as test
 * failures and carry on where they can, so one run shows as many problems as possible. Exceptions
 * are kept in two lists with a reason for each, and the tests use them in both directions: a
 * listed path must not ship, and a listed file must still have its manifest row.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/FileIO.h"
#include "support/SourceTree.h"

// The bundle sets of res/HotUpdate against the built-in resources: every
// resource the game loads at run time ships in both sets, and the bundle-mode
// ResourcesManifest sends each logical name to the bundle that holds it.

namespace {

// The last test addresses these by position: 0 is the shipped set, 1 the server set.
const char* const kSets[] = {"HotUpdate/bundles.json", "HotUpdate/server.json"};

// Folders of res/ that no set ships, with the reason.
const std::map<std::string, std::string> kLeftOutFolders = {
    {"UI/Develop/", "developer-only windows: Release does not ship them"},
    {"HotUpdate/", "the bundle sources themselves"},
};

// Files of res/ that stay built-in only, with the reason.
const std::map<std::string, std::string> kBuiltInOnly = {
    {"EngineRemoteConsoleSettingData.txt", "remote console settings, read from the built-in resources only"},
    {"EngineRemoteConsoleSettingKey.txt", "remote console key, read from the built-in resources only"},
    {"GameSettings.json", "read by the client from the resource folder at start-up"},
    {"engine.json", "engine settings, read from the resource folder before the engine starts"},
    {"Scenes/Main.json", "the first scene, read from the resource folder at start-up"},
    {"Scripts/MainRoad.txt", "a play script, read from its file by --script"},
};

std::string ReadRes(const std::string& rel) {
    // EXPECT is used because ASSERT cannot leave a function that returns a value. An unreadable
    // file gives an empty string: a manifest then has no rows, while the JSON parser throws and
    // fails the test.
    auto text = engine::ReadWholeFile(testsupport::SourcePath("res/" + rel));
    EXPECT_TRUE(text) << rel << " cannot be read";
    return text ? *text : std::string();
}

// Rows of a manifest table (key, Path) below its four header lines.
std::map<std::string, std::string> ManifestRows(const std::string& rel) {
    std::map<std::string, std::string> rows;
    std::istringstream in(ReadRes(rel));
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        // getline leaves the carriage return of a CRLF file in place, and it would otherwise
        // become part of the path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first four lines are skipped by position, whatever they hold; blank lines count
        // towards the four.
        if (n < 4 || line.empty()) continue;
        const size_t tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << rel << ": row without a path: " << line;
        if (tab == std::string::npos) continue;
        // emplace keeps the first row of a repeated key and reports the second through its bool. A
        // row "window", tab, "a" becomes key "window" with path "a".
        EXPECT_TRUE(rows.emplace(line.substr(0, tab), line.substr(tab + 1)).second) << rel << ": key twice: " << line;
    }
    return rows;
}

// bundle name -> its files.
std::map<std::string, std::vector<std::string>> SetBundles(const std::string& rel) {
    std::map<std::string, std::vector<std::string>> bundles;
    const nlohmann::json description = nlohmann::json::parse(ReadRes(rel));
    for (const auto& bundle : description.at("bundles")) {
        auto& files = bundles[bundle.at("name").get<std::string>()];
        // operator[] creates an empty list for a new name, so files already present mean that the
        // name came up before.
        EXPECT_TRUE(files.empty()) << rel << ": bundle twice: " << bundle.at("name");
        for (const auto& file : bundle.at("files")) files.push_back(file.get<std::string>());
    }
    return bundles;
}

// Gives an empty string for a path that has to ship. Folders match as prefixes from position 0,
// and their trailing slash keeps a folder such as UI/DevelopTools/ from matching UI/Develop/.
std::string LeftOutReason(const std::string& path) {
    for (const auto& [folder, why] : kLeftOutFolders)
        if (path.rfind(folder, 0) == 0) return why;
    auto it = kBuiltInOnly.find(path);
    return it == kBuiltInOnly.end() ? std::string() : it->second;
}

TEST(BundleSets, EveryRunTimeResourceShipsInBothSets) {
    const auto builtIn = ManifestRows("ResourcesManifest.txt");
    for (const char* set : kSets) {
        std::set<std::string> shipped;
        // The files of all bundles are merged into a set, so this test asks whether a file ships,
        // not which bundle holds it or how often.
        for (const auto& [name, files] : SetBundles(set)) shipped.insert(files.begin(), files.end());
        for (const auto& [key, path] : builtIn) {
            if (!LeftOutReason(path).empty()) {
                EXPECT_EQ(shipped.count(path), 0u) << set << " ships " << path << ", left out: " << LeftOutReason(path);
                continue;
            }
            EXPECT_EQ(shipped.count(path), 1u) << set << " has no bundle for " << path << " (" << key
                                               << "): add one, or name it here as built-in only with the reason";
        }
    }
}

TEST(BundleSets, EveryBuiltInOnlyFileStillExists) {
    std::set<std::string> paths;
    for (const auto& [key, path] : ManifestRows("ResourcesManifest.txt")) paths.insert(path);
    // Existence is judged by the manifest rows, not by the disk, so removing a resource from the
    // manifest is enough to make its entry here fail.
    for (const auto& [path, why] : kBuiltInOnly) EXPECT_EQ(paths.count(path), 1u) << path << " is gone; drop it from the list";
}

// A load by logical name takes the first asset of its bundle, so a bundle that
// a name resolves to holds that one resource only.
TEST(BundleSets, BundleManifestSendsEachNameToTheBundleThatHoldsIt) {
    const auto builtIn = ManifestRows("ResourcesManifest.txt");
    std::map<std::string, std::string> keyOfPath;
    // The reverse map of the built-in table. If two keys share a path, the one that sorts last
    // wins.
    for (const auto& [key, path] : builtIn) keyOfPath[path] = key;
    const auto rows = ManifestRows("HotUpdate/ResourcesManifest.txt");
    for (const char* set : kSets) {
        const auto bundles = SetBundles(set);
        for (const auto& [key, bundle] : rows) {
            auto it = bundles.find(bundle);
            // Both checks are ASSERTs because the code below dereferences the iterator and calls
            // front(), which need a found bundle with at least one file.
            ASSERT_NE(it, bundles.end()) << set << " has no bundle " << bundle << " for " << key;
            ASSERT_EQ(it->second.size(), 1u) << set << ": bundle " << bundle << " of " << key << " holds more than one file";
            const std::string& file = it->second.front();
            if (file.rfind("HotUpdate/", 0) == 0) continue;  // the notice: its source differs per set
            // For a file without a built-in row, operator[] yields an empty key, so the comparison
            // fails with a message and nothing throws.
            EXPECT_EQ(keyOfPath[file], key) << set << ": " << key << " resolves to " << bundle << ", which holds " << file;
        }
        for (const auto& [name, files] : bundles) {
            if (name == "resourcesmanifest") continue;
            // The reverse direction: rows are looked up by key here, so each bundle needs a row
            // whose logical name equals the bundle name. The manifest bundle is exempt, as it is
            // what holds the rows.
            EXPECT_EQ(rows.count(name), 1u) << set << ": bundle " << name << " has no row in HotUpdate/ResourcesManifest.txt";
        }
    }
}

TEST(BundleSets, BothSetsHoldTheSameBundles) {
    const auto shipped = SetBundles(kSets[0]);
    const auto server = SetBundles(kSets[1]);
    std::vector<std::string> a, b;
    for (const auto& [name, files] : shipped) a.push_back(name);
    for (const auto& [name, files] : server) b.push_back(name);
    // Both lists come out of sorted maps, so the order of bundles in the JSON does not matter. The
    // order of files within a bundle does, in the comparison below.
    EXPECT_EQ(a, b);
    for (const auto& [name, files] : shipped) {
        // A bundle missing from the server set has already failed the check above; skipping it
        // keeps at() from throwing.
        if (name == "notice" || !server.count(name)) continue;
        EXPECT_EQ(files, server.at(name)) << name;
    }
}

}  // namespace
