/*
 * Keeps the list of bundles with their hashes and dependencies, answers queries about it and
 * converts it to and from JSON. Internal_Read checks the shape of the JSON and hands the entries
 * to SetEntries, which checks how they relate to each other before storing them. The queries rely
 * on those checks and go through Find, treating an unknown name as an empty result rather than an
 * error.
 */
#include "engine/AssetBundleManifest.h"

#include <algorithm>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/TypeRegistry.h"

namespace engine {

// Initialising this reference registers the class as a side effect. Stored assets name their class
// by this text, so changing it would stop existing manifest bundles from loading.
static const TypeInfo& s_manifestReg =
    TypeRegistry::Register<AssetBundleManifest, Asset>("AssetBundleManifest", "engine::AssetBundleManifest");

// A linear search in stored order. The pointer leads into m_entries, so it must not be kept across
// SetEntries or ReleaseData.
const AssetBundleManifest::Entry* AssetBundleManifest::Find(std::string_view name) const {
    for (const auto& e : m_entries)
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& e : m_entries) out.push_back(e.name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const {
    const Entry* e = Find(bundleName);
    return e ? e->dependencies : std::vector<std::string>{};
}

// Walks the graph with a queue and adds each name when it is first met. If A needs B and C, and
// both need D, the result for A is B, C, D.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundleName) const {
    std::vector<std::string> out;
    const Entry* start = Find(bundleName);
    if (!start) return out;
    // Starting with the bundle itself in the set keeps it out of its own result.
    std::set<std::string, std::less<>> seen{std::string(bundleName)};
    std::deque<const Entry*> todo{start};
    while (!todo.empty()) {
        const Entry* e = todo.front();
        todo.pop_front();
        for (const auto& d : e->dependencies) {
            if (!seen.insert(d).second) continue;
            out.push_back(d);
            if (const Entry* de = Find(d)) todo.push_back(de);
        }
    }
    return out;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view bundleName) const {
    const Entry* e = Find(bundleName);
    return e ? e->hash : Hash128{};
}

// Checks everything before touching m_entries, so a throw leaves the previous entries in place.
// Names are collected first because a bundle may depend on one listed after it.
void AssetBundleManifest::SetEntries(std::vector<Entry> entries) {
    std::map<std::string, const Entry*> byName;
    for (const auto& e : entries) {
        if (e.name.empty()) throw std::runtime_error("a bundle has an empty name");
        if (!byName.emplace(e.name, &e).second) throw std::runtime_error("bundle " + e.name + " is listed twice");
    }
    for (const auto& e : entries)
        for (const auto& d : e.dependencies) {
            if (!byName.count(d)) throw std::runtime_error("bundle " + e.name + " depends on unknown bundle " + d);
            if (d == e.name) throw std::runtime_error("bundle " + e.name + " depends on itself");
            if (std::count(e.dependencies.begin(), e.dependencies.end(), d) > 1)
                throw std::runtime_error("bundle " + e.name + " lists dependency " + d + " twice");
        }
    // Cycle check (iterative, so a long chain cannot exhaust the stack):
    // repeatedly settle the bundles whose dependencies are all settled.
    std::map<std::string, size_t> pending;
    // The reverse edges: for each bundle, those that wait for it. The pending map counts how many
    // dependencies of a bundle are not yet settled.
    std::map<std::string, std::vector<std::string>> dependents;
    std::deque<std::string> ready;
    for (const auto& e : entries) {
        pending[e.name] = e.dependencies.size();
        for (const auto& d : e.dependencies) dependents[d].push_back(e.name);
        if (e.dependencies.empty()) ready.push_back(e.name);
    }
    size_t settled = 0;
    while (!ready.empty()) {
        // A copy, because pop_front destroys the element at the front.
        const std::string n = ready.front();
        ready.pop_front();
        ++settled;
        // A bundle becomes ready when its last open dependency settles, so it enters the queue
        // once.
        for (const auto& up : dependents[n])
            if (--pending[up] == 0) ready.push_back(up);
    }
    // Bundles on a cycle never reach zero, nor do those that depend on them. With A and B needing
    // each other, C needing A, and D needing nothing, only D settles and the message lists A, B,
    // C.
    if (settled != entries.size()) {
        std::string stuck;
        for (const auto& e : entries)
            if (pending[e.name] > 0) stuck += (stuck.empty() ? "" : ", ") + e.name;
        throw std::runtime_error("dependency cycle (bundles in or behind it: " + stuck + ")");
    }
    m_entries = std::move(entries);
}

std::string AssetBundleManifest::ToPayload() const {
    // The ordered type writes members in the order they are set here, where plain nlohmann::json
    // would sort them by key. Starting from an explicit array makes an empty manifest write []
    // instead of null, which Internal_Read would refuse.
    nlohmann::ordered_json bundles = nlohmann::ordered_json::array();
    for (const auto& e : m_entries) {
        nlohmann::ordered_json j;
        j["name"] = e.name;
        j["hash"] = e.hash.ToString();
        j["dependencies"] = e.dependencies;
        bundles.push_back(std::move(j));
    }
    nlohmann::ordered_json root;
    root["bundles"] = std::move(bundles);
    return root.dump(1, '\t');
}

void AssetBundleManifest::Internal_Read(std::string payload) {
    // With exceptions turned off, malformed text gives a discarded value; that is not an object,
    // so the check below reports it.
    nlohmann::json j = nlohmann::json::parse(payload, nullptr, false);
    if (!j.is_object() || !j.contains("bundles") || !j["bundles"].is_array())
        throw std::runtime_error("must be a JSON object with a \"bundles\" array");
    std::vector<Entry> entries;
    for (const auto& b : j["bundles"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            throw std::runtime_error("each bundle must be an object with a \"name\" text");
        Entry e;
        e.name = b["name"].get<std::string>();
        if (!b.contains("hash") || !b["hash"].is_string())
            throw std::runtime_error("bundle " + e.name + " has no \"hash\" text");
        e.hash = Hash128::Parse(b["hash"].get<std::string>());
        if (!e.hash.isValid()) throw std::runtime_error("bundle " + e.name + " has no valid hash");
        // A missing list means no dependencies, but one that is present must be an array of texts.
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array()) throw std::runtime_error("dependencies of " + e.name + " must be an array");
            for (const auto& d : b["dependencies"]) {
                if (!d.is_string()) throw std::runtime_error("dependencies of " + e.name + " must be texts");
                e.dependencies.push_back(d.get<std::string>());
            }
        }
        entries.push_back(std::move(e));
    }
    SetEntries(std::move(entries));
}

// An estimate: the characters of the names plus the size of the structures holding them, without
// spare capacity or allocator overhead.
int64_t AssetBundleManifest::DataSize() const {
    int64_t n = 0;
    for (const auto& e : m_entries) {
        n += static_cast<int64_t>(e.name.size() + sizeof(Entry));
        for (const auto& d : e.dependencies) n += static_cast<int64_t>(d.size() + sizeof(std::string));
    }
    return n;
}

}  // namespace engine
