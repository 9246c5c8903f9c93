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

}  // namespace storagetext
