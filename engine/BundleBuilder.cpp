/*
 * Turns a JSON build description and a folder of resource files into encoded bundles plus one
 * manifest bundle. The planning step does the reading, checking and encoding in memory and reports
 * a problem by throwing; the build step turns that exception into an error text and starts writing
 * only once planning has returned. A bad description therefore leaves the output folder as it was,
 * while a failed write stops the run with the earlier files already in place and listed in the
 * result.
 */
#include "engine/BundleBuilder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/AssetBundleFile.h"
#include "engine/AssetBundleManifest.h"
#include "engine/AssetSource.h"
#include "engine/FileIO.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The bytes stay empty until the whole description has passed its checks; only then are the
// bundles encoded.
struct PlannedBundle {
    std::string name;
    std::vector<AssetSource> assets;
    std::vector<std::string> dependencies;
    std::string bytes;
};

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Rejects unknown members so that a misspelt key, such as "file" for "files", stops the build
// instead of quietly yielding an empty bundle.
void checkKeys(const nlohmann::json& j, std::initializer_list<const char*> known, const std::string& where) {
    for (const auto& [key, value] : j.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) throw std::runtime_error(where + ": unknown member \"" + key + "\"");
    }
}

// A missing key counts as an empty list, but a key that is present with any other type, null
// included, throws.
std::vector<std::string> texts(const nlohmann::json& j, const char* key, const std::string& where) {
    std::vector<std::string> out;
    if (!j.contains(key)) return out;
    if (!j[key].is_array()) throw std::runtime_error(where + ": \"" + key + "\" must be an array of texts");
    for (const auto& e : j[key]) {
        if (!e.is_string()) throw std::runtime_error(where + ": \"" + key + "\" must be an array of texts");
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Plans every bundle and the manifest; throws std::runtime_error on the first problem.
std::vector<PlannedBundle> plan(const std::string& sourceFolder, const std::string& descriptionFile,
                                std::string& manifestName, std::string& manifestBytes) {
    const std::string descPath = (fs::path(sourceFolder) / descriptionFile).string();
    auto text = ReadWholeFile(descPath);
    if (!text) throw std::runtime_error("build description " + descPath + ": cannot be read");
    // With exceptions turned off, a syntax error yields a discarded value, which is not an object,
    // so the next check covers both malformed JSON and a wrong top-level type.
    nlohmann::json d = nlohmann::json::parse(*text, nullptr, false);
    if (!d.is_object()) throw std::runtime_error("build description " + descPath + ": not a JSON object");
    checkKeys(d, {"manifest", "bundles"}, "build description");
    manifestName = BundleBuilder::c_DefaultManifestName;
    if (d.contains("manifest")) {
        if (!d["manifest"].is_string()) throw std::runtime_error("build description: \"manifest\" must be a text");
        manifestName = d["manifest"].get<std::string>();
    }
    if (!IsSafeRelativePath(manifestName))
        throw std::runtime_error("build description: manifest name \"" + manifestName + "\" is not a plain relative path");
    if (!d.contains("bundles") || !d["bundles"].is_array())
        throw std::runtime_error("build description: \"bundles\" must be an array");

    std::vector<PlannedBundle> bundles;
    std::map<std::string, std::string> fileOwner;  // file -> bundle
    // Seeding the set with the manifest name keeps a bundle from claiming the manifest's file. It
    // is lower-cased here to compare with bundle names: the default "StreamingAssets" blocks a
    // bundle called "streamingassets". The manifest is still written under its original case.
    std::set<std::string> names{lower(manifestName)};
    for (const auto& b : d["bundles"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            throw std::runtime_error("build description: each bundle must be an object with a \"name\" text");
        PlannedBundle p;
        p.name = lower(b["name"].get<std::string>());
        const std::string where = "bundle " + p.name;
        checkKeys(b, {"name", "files", "dependencies"}, where);
        if (!IsSafeRelativePath(p.name)) throw std::runtime_error(where + ": the name is not a plain relative path");
        if (!names.insert(p.name).second) throw std::runtime_error(where + ": the name is used twice");
        for (const auto& f : texts(b, "files", where)) {
            if (!IsSafeRelativePath(f)) throw std::runtime_error(where + ": file \"" + f + "\" is not a plain relative path");
            // emplace leaves an existing entry alone, so on a clash the iterator gives the first
            // owner for the message. Listing a file twice in the same bundle fails here too.
            auto [it, fresh] = fileOwner.emplace(f, p.name);
            if (!fresh) throw std::runtime_error(where + ": file " + f + " is already in bundle " + it->second);
            if (ResourceFileKindOf(f) == ResourceFileKind::None)
                throw std::runtime_error(where + ": file " + f + " has no asset kind by its extension");
            const std::string path = (fs::path(sourceFolder) / f).string();
            for (auto& s : ReadAssetSources(path)) {
                // Uniqueness is per name and type together: a bundle may hold two assets of the
                // same name if their types differ.
                for (const auto& other : p.assets)
                    if (other.name == s.name && other.type == s.type)
                        throw std::runtime_error(where + ": two assets are named " + s.name + " (" + s.type + ")");
                CreateAsset(s.type, s.name, s.payload);  // refuses what the engine could not load
                p.assets.push_back(std::move(s));
            }
        }
        // Lower-cased like the bundle names, so a dependency written "UI/Common" matches the
        // bundle "ui/common".
        for (const auto& dep : texts(b, "dependencies", where)) p.dependencies.push_back(lower(dep));
        bundles.push_back(std::move(p));
    }
    // A bundle file cannot share its path with the folder of another.
    for (const auto& a : names)
        for (const auto& b : names)
            if (b.starts_with(a + "/"))
                throw std::runtime_error("bundle " + b + " would lie in a folder named like bundle " + a);

    std::vector<AssetBundleManifest::Entry> entries;
    for (auto& p : bundles) {
        p.bytes = AssetBundleFile::Encode(p.name, p.assets);
        AssetBundleManifest::Entry e;
        e.name = p.name;
        // The manifest's hash is copied from the last 16 bytes of the encoded bundle, not computed
        // here, so it depends on what the encoder puts at the end.
        std::copy_n(p.bytes.end() - 16, 16, e.hash.bytes.begin());
        e.dependencies = p.dependencies;
        entries.push_back(std::move(e));
    }
    AssetBundleManifest manifest;
    manifest.SetEntries(std::move(entries));
    // The manifest is itself encoded as a bundle with a single asset. This has to follow the loop
    // above, since the entries need the hashes of the finished bundles.
    manifestBytes = AssetBundleFile::Encode(
        manifestName, {AssetSource{"AssetBundleManifest", AssetBundleManifest::c_AssetName, manifest.ToPayload()}});
    return bundles;
}

}  // namespace

BundleBuildResult BundleBuilder::Build(const std::string& sourceFolder, const std::string& outputFolder,
                                       const std::string& descriptionFile) {
    BundleBuildResult result;
    std::string manifestName, manifestBytes;
    std::vector<PlannedBundle> bundles;
    try {
        bundles = plan(sourceFolder, descriptionFile, manifestName, manifestBytes);
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    // Records a path only after its write succeeded, and sets the error otherwise, so callers need
    // only return on false.
    auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = (fs::path(outputFolder) / name).string();
        if (!WriteFileAtomic(path, bytes)) {
            result.error = "cannot write " + path;
            return false;
        }
        result.written.push_back(path);
        return true;
    };
    // Bundles go first and the manifest last, so a new manifest never appears before the bundles
    // it lists. If the second of three bundles fails, the result lists one path, ok stays false
    // and the old manifest, if any, is untouched.
    for (const auto& p : bundles)
        if (!write(p.name, p.bytes)) return result;
    if (!write(manifestName, manifestBytes)) return result;
    result.ok = true;
    return result;
}

}  // namespace engine
