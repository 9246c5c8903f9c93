#pragma once
// Feedback helpers of the storages: the transient notice and the count-down
// text (placeholders in texts: app/TextFormat.h). Main thread only.

#include <cstdint>
#include <string>

namespace storagetext {

// The screens' notice (content, icon sprite name or empty, seconds); nothing
// while the screens have not registered their services.
void Notice(const std::string& content, const std::string& icon = "", float time = 0.75f);

// "hh:mm:ss" of a span in seconds through the screens' formatter; the empty
// text for a negative span or while the screens are not registered.
std::string CountDown(int32_t span);

}  // namespace storagetext
