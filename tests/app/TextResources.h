#pragma once
// Serves table and configuration texts by logical name through the resource
// hook slots, counting loads and releases per name. Clears the slots and the
// table and configuration caches when it goes.

#include <map>
#include <string>

#include "support/ErrorOf.h"
#include "app/ConfigManager.h"
#include "app/DataManager.h"
#include "app/ResourceHooks.h"

class TextResources {
public:
    std::map<std::string, std::string> texts;
    std::map<std::string, int> loads;
    std::map<std::string, int> releases;

    TextResources() {
        DataManager::ResetForTests();
        ConfigManager::ResetForTests();
        ResourceHooks::LoadText = [this](const std::string& name) -> std::optional<std::string> {
            ++loads[name];
            auto it = texts.find(name);
            if (it == texts.end()) return std::nullopt;
            return it->second;
        };
        ResourceHooks::GetIsExitRes = [this](const std::string& name) { return texts.contains(name); };
        ResourceHooks::DestoryAssetsCounter = [this](const std::string& name, int times) { releases[name] += times; };
    }
    ~TextResources() {
        ResourceHooks::Clear();
        DataManager::ResetForTests();
        ConfigManager::ResetForTests();
    }
    TextResources(const TextResources&) = delete;
    TextResources& operator=(const TextResources&) = delete;
};

using testsupport::ErrorOf;

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
