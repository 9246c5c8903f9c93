#pragma once
// Feedback helpers of the storages: the transient notice, the count-down text
// and the loot replies' results (placeholders in texts: app/TextFormat.h).
// Main thread only.

#include <cstdint>
#include <string>

namespace storagetext {

// The screens' notice (content, icon sprite name or empty, seconds); nothing
// while the screens have not registered their services.
void Notice(const std::string& content, const std::string& icon = "", float time = 0.75f);

// "hh:mm:ss" of a span in seconds, each part at least two digits; hours are
// not capped (360000 gives "100:00:00"). A negative span gives "". Any thread.
std::string CountDown(int32_t span);

// The result of a loot reply (extend loot, task loot): 1 says nothing, 2 shows
// "not finish", 3 shows "looted"; false for these, true for a success (any
// other result), which the handler then applies.
bool LootSucceeded(int32_t result);

}  // namespace storagetext
