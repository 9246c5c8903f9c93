#include "game/StorageText.h"

#include "app/Upward.h"
#include "game/IScreenServices.h"

namespace storagetext {

void Notice(const std::string& content, const std::string& icon, float time) {
    CallUpward(&IScreenServices::Notice, content, icon, time);
}

std::string CountDown(int32_t span) {
    if (span < 0) return std::string();
    return CallUpward(&IScreenServices::GetCountDown, static_cast<int>(span));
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
