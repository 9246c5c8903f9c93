#pragma once
// Feedback helpers of the storages: the transient notice, the count-down
// text and positional placeholders in table texts. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace storagetext {

// The screens' notice (content, icon sprite name or empty, seconds); nothing
// while the screens have not filled their hook.
void Notice(const std::string& content, const std::string& icon = "", float time = 0.75f);

// "hh:mm:ss" of a span in seconds through the screens' formatter; the empty
// text for a negative span or while the hook is empty.
std::string CountDown(int32_t span);

// Replaces each "{n}" whose n indexes `args` by that argument. Anything else,
// stray braces and unknown indices included, stays as it is; never throws.
std::string FormatText(std::string_view format, const std::vector<std::string>& args);

}  // namespace storagetext
