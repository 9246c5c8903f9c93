/*
 * Turns key=value text into entries of configData and reads them back as text, bool or int. The
 * constructor and ReInit split their input differently, but both pass each line to Parse, which
 * files it under its key or a numbered comment key. The typed getters go through Get and fall back
 * to the caller's default when a value is absent, empty or malformed.
 */
#include "app/IniConfigTool.h"

#include <charconv>
#include <fstream>

#include "engine/Log.h"

IniConfigTool::IniConfigTool(const std::string& path) {
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int counter = 0;
    // Any line end: CRLF, LF or CR.
    std::string line;
    // Runs one step past the end so that a last line without a line end is still parsed; after a
    // final line end that step finds nothing and stops. "a=1\r\n\r\nb=2" gives a, an empty line
    // under "#0", and b.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            if (i == text.size() && line.empty()) break;
            Parse(counter, line);
            line.clear();
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
}

void IniConfigTool::Parse(int& counter, const std::string& line) {
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) {
        // The number advances even when the key is already taken, so the next comment line tries a
        // fresh one.
        const std::string key = "#" + std::to_string(counter++);
        if (!configData.emplace(key, line).second)
            engine::Debug::LogError("IniConfigTool: comment number " + key + " is already present; the line is dropped");
        return;
    }
    const std::string key = line.substr(0, eq);
    // The first value read wins, unlike Set, which overwrites.
    if (configData.count(key)) {
        engine::Debug::LogError("已包含key:" + key);
        return;
    }
    configData.emplace(key, line.substr(eq + 1));
}

// Adds to the existing entries without clearing them, and numbers comments from 0 again, so "#0"
// collides if one is already stored. A lone "\n" does not split, and blank lines take no number.
void IniConfigTool::ReInit(const std::string& text) {
    int counter = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) Parse(counter, text.substr(start, end - start));
        start = end + 2;
    }
}

std::optional<std::string> IniConfigTool::Get(const std::string& key) const {
    auto it = configData.find(key);
    if (it == configData.end()) return std::nullopt;
    return it->second;
}

bool IniConfigTool::GetBool(const std::string& key, bool defaultValue) const {
    auto value = Get(key);
    if (!value || value->empty()) return defaultValue;
    std::string lower;
    // The cast matters because std::tolower is undefined for negative char values, such as UTF-8
    // bytes where char is signed.
    for (char c : *value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    engine::Debug::LogError("IniConfigTool GetValue ->" + key + "<- : String was not recognized as a valid Boolean: " + *value);
    return defaultValue;
}

int IniConfigTool::GetInt(const std::string& key, int defaultValue) const {
    auto value = Get(key);
    if (!value || value->empty()) return defaultValue;
    int out = 0;
    auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), out);
    // The whole value must be consumed: "12px" stops at "p" and yields the default, as do " 12",
    // "+12" and numbers too large for int.
    if (ec != std::errc() || end != value->data() + value->size()) {
        engine::Debug::LogError("IniConfigTool GetValue ->" + key + "<- : Input string was not in a correct format: " + *value);
        return defaultValue;
    }
    return out;
}

std::string IniConfigTool::GetString(const std::string& key, const std::string& defaultValue) const {
    auto value = Get(key);
    return !value || value->empty() ? defaultValue : *value;
}

// Changes only the map; nothing is written to the file.
void IniConfigTool::Set(const std::string& key, const std::string& value) { configData[key] = value; }
