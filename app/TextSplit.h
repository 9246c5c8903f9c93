#pragma once
// Splits at every separator: "a|" gives "a" and "", "" gives one empty piece.
// The pieces view into `s`.

#include <string_view>
#include <vector>

inline std::vector<std::string_view> SplitText(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(sep, start);
        if (pos == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}
