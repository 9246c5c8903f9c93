#pragma once
// Text helpers. Any thread.

#include <string>
#include <string_view>
#include <vector>

class StringExtends {
public:
    // The texts between each start sign and the first end sign after it, in
    // order; stops at the first start sign without an end sign after it.
    // Empty signs give nothing.
    static std::vector<std::string> SplitExtend(std::string_view value, std::string_view startSign,
                                                std::string_view endSign);
};
