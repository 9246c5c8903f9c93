/*
 * Copies the format in one pass, replacing placeholders as it meets them; inserted arguments are
 * not scanned again, so an argument "{1}" stays literal.
 */
#include "app/TextFormat.h"

std::string TextFormat::Format(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            // Takes at most six digits, so index cannot overflow; a seventh digit fails the brace
            // test and the text stays.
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
