#pragma once
// A language text of the game tables with its placeholders filled by the one
// tolerant replacer; a missing text is logged and shows as "". Main thread
// only.

#include <string>
#include <vector>

class ScreenText {
public:
    static std::string Get(int id, const std::vector<std::string>& args = {});
    // The texts of `ids` joined, then filled as one format.
    static std::string Join(const std::vector<int>& ids, const std::vector<std::string>& args);
};
