#pragma once
// The one placeholder replacer for table, language and screen texts: each
// "{n}" whose n indexes the arguments becomes that argument. Anything else,
// stray braces and unknown indices included, stays as it is; it never throws.
// A text is never used as a printf or fmt format. Any thread.

#include <string>
#include <string_view>
#include <vector>

class TextFormat {
public:
    static std::string Format(std::string_view format, const std::vector<std::string>& args);
};
