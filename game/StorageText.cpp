/*
 * Turns spans and loot results into player-facing text. Notices travel through the screens'
 * registered services.
 */
#include "game/StorageText.h"

#include <cstdio>

#include "app/Upward.h"
#include "game/IScreenServices.h"

namespace storagetext {

void Notice(const std::string& content, const std::string& icon, float time) {
    CallUpward(&IScreenServices::Notice, content, icon, time);
}

std::string CountDown(int32_t span) {
    if (span < 0) return std::string();
    // For 3725 this gives 1 hour, 2 minutes and 5 seconds, so "01:02:05".
    const int32_t hours = span / 3600;
    const int32_t minutes = (span % 3600) / 60;
    const int32_t seconds = span % 60;
    // The largest span, 2147483647, gives "596523:14:07", which fits with room to spare.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
                  static_cast<int>(seconds));
    return buffer;
}

bool LootSucceeded(int32_t result) {
    switch (result) {
        case 1: return false;
        case 3: Notice("looted"); return false;
        case 2: Notice("not finish"); return false;
        default: return true;
    }
}

}  // namespace storagetext
