/*
 * Loads word lists by name into subStringsData, then builds a string by drawing one random word
 * from each requested list. Init has to run before GetRandomResult, which returns nullopt while
 * the map is empty.
 */
#include "ui/RandomString.h"

#include <stdexcept>

#include "assets/ResourceManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/TypeRegistry.h"

void RandomString::Init(const std::vector<std::string>& list, char split) {
    subStringList = list;
    splitChar = split;
    InitData();
}

// The map is not cleared first, so a later call that repeats a loaded name throws.
void RandomString::InitData() {
    if (subStringList.empty()) return;
    for (const std::string& name : subStringList) {
        if (name.empty()) continue;
        if (subStringsData.contains(name)) throw std::invalid_argument("RandomString: the list " + name + " is given twice");
        std::optional<std::string> text = ResourceManager::LoadText(name);
        if (text && !text->empty()) ResourceManager::DestoryAssetsCounter(name, 1);
        std::vector<std::string> words;
        // A text that did not load becomes "" and still gets an entry holding one empty word.
        const std::string& t = text.value_or("");
        size_t start = 0;
        for (;;) {
            size_t pos = t.find(splitChar, start);
            // "a,,b" gives "a", "" and "b". At the last word pos is npos, and substr cuts the
            // oversized count at the end.
            words.push_back(t.substr(start, pos - start));
            if (pos == std::string::npos) break;
            start = pos + 1;
        }
        subStringsData.emplace(name, std::move(words));
    }
}

std::string RandomString::GetSubString(const std::vector<std::string>& words) {
    if (words.empty()) return {};
    return words[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(words.size())))];
}

std::optional<std::string> RandomString::GetRandomResult(const std::vector<std::string>& names,
                                                         const std::vector<std::string>* additions) {
    if (subStringsData.empty()) return std::nullopt;
    std::string result;
    for (size_t i = 0; i < names.size(); ++i) {
        engine::Debug::Log("l_subStringList==" + names[i]);
        // An unknown name adds no word, but its addition is still appended.
        if (auto it = subStringsData.find(names[i]); it != subStringsData.end()) result += GetSubString(it->second);
        if (additions && i < additions->size() && (*additions)[i] != "NoValue") result += (*additions)[i];
    }
    engine::Debug::LogWarning(result);
    return result;
}

MUSEUM_REGISTER_TYPE(RandomString, engine::Behaviour);
