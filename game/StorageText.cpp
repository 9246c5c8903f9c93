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

std::string FormatText(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i <= 6) {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            if (digits && j < format.size() && format[j] == '}' && index < args.size()) {
                out += args[index];
                i = j + 1;
                continue;
            }
        }
        out += format[i++];
    }
    return out;
}

}  // namespace storagetext
