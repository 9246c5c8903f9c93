#pragma once
// Serves table and configuration texts by logical name as the registered
// resource provider, counting loads and releases per name. Puts the previous
// provider back and clears the table and configuration caches when it goes.

#include <map>
#include <string>

#include "support/ErrorOf.h"
#include "app/ConfigManager.h"
#include "app/DataManager.h"
#include "support/UpwardFakes.h"

class TextResources {
public:
    std::map<std::string, std::string> texts;
    std::map<std::string, int> loads;
    std::map<std::string, int> releases;

    TextResources() {
        DataManager::ResetForTests();
        ConfigManager::ResetForTests();
        m_provider.LoadTextFn = [this](const std::string& name) -> std::optional<std::string> {
            ++loads[name];
            auto it = texts.find(name);
            if (it == texts.end()) return std::nullopt;
            return it->second;
        };
        m_provider.GetIsExitResFn = [this](const std::string& name) { return texts.contains(name); };
        m_provider.DestoryAssetsCounterFn = [this](const std::string& name, int times) { releases[name] += times; };
    }
    ~TextResources() {
        DataManager::ResetForTests();
        ConfigManager::ResetForTests();
    }
    TextResources(const TextResources&) = delete;
    TextResources& operator=(const TextResources&) = delete;

private:
    testsupport::FakeResourceProvider m_provider;
};

using testsupport::ErrorOf;

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
