/*
 * Turns text into plain values and back, splits text, and makes the fingerprints that stand for
 * secrets in logs. Each parser accepts only a text it can use completely: leftover characters, an
 * empty text or a number out of range throw std::invalid_argument with the offending text in the
 * message. The functions share no state.
 */
#include "netfw/SdkText.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace sdktext {

// Only A to Z are folded, by hand, so the locale has no influence. Nothing is trimmed: "TRUE"
// passes, " true" throws.
bool ParseBool(std::string_view text) {
    std::string t;
    for (char c : text) t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (t == "true") return true;
    if (t == "false") return false;
    throw std::invalid_argument("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
}

float ParseFloat(std::string_view text) {
    // strtof needs a terminating null, which a string_view does not promise, hence the copy.
    std::string t(text);
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(t.c_str(), &end);
    // For "1.5x" the end pointer stops at the x, short of the text's end, so it throws. ERANGE
    // catches values such as "1e50" that a float cannot hold.
    if (t.empty() || end != t.c_str() + t.size() || errno == ERANGE)
        throw std::invalid_argument("Input string '" + t + "' was not in a correct format.");
    return v;
}

int ParseInt(std::string_view text) {
    int v = 0;
    // from_chars skips no blanks and takes no plus sign: "-5" gives -5, while "+5" and " 5" throw.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size())
        throw std::invalid_argument("Input string '" + std::string(text) + "' was not in a correct format.");
    return v;
}

std::string FloatText(float value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// "a||b" at '|' gives "a", "" and "b". The last part is added before the loop ends, so an empty
// text gives one empty part, not an empty list.
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(sep, start);
        out.emplace_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    return out;
}

std::string Fingerprint(std::string_view secret) {
    if (secret.empty()) return "#-";
    uint32_t h = 2166136261u;
    // Bytes are read as unsigned so that text above 0x7F gives the same result whether or not
    // plain char is signed. The 32-bit product wraps by design.
    for (unsigned char c : secret) {
        h ^= c;
        h *= 16777619u;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%08x", h);
    return buf;
}

}  // namespace sdktext
