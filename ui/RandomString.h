#pragma once
// Random texts built from word lists (text resources split at splitChar):
// one word of each named list, each followed by its addition unless that is
// "NoValue". Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"

class RandomString : public engine::Behaviour {
public:
    std::vector<std::string> subStringList;
    char splitChar = ',';
    std::map<std::string, std::vector<std::string>> subStringsData;

    void Init(const std::vector<std::string>& list, char split);
    // Loads every named list; a name given twice throws.
    void InitData();
    std::optional<std::string> GetRandomResult(const std::vector<std::string>& names,
                                               const std::vector<std::string>* additions = nullptr);
    std::string GetSubString(const std::vector<std::string>& words);
};
