/*
 * Cuts out the texts between sign pairs by repeatedly searching a view that shrinks from the
 * front.
 */
#include "app/StringExtends.h"

std::vector<std::string> StringExtends::SplitExtend(std::string_view value, std::string_view startSign,
                                                    std::string_view endSign) {
    std::vector<std::string> out;
    if (startSign.empty() || endSign.empty()) return out;
    for (;;) {
        size_t start = value.find(startSign);
        if (start == std::string_view::npos) break;
        size_t from = start + startSign.size();
        size_t end = value.find(endSign, from);
        if (end == std::string_view::npos) break;
        out.emplace_back(value.substr(from, end - from));
        // Dropping the end sign too keeps equal signs paired: "|a|b|" with "|" for both gives only
        // "a".
        value.remove_prefix(end + endSign.size());
    }
    return out;
}
