#pragma once
// Text files of key=value lines read into a map. Lines that are empty, begin
// with "#" or hold no "=" are kept under "#0", "#1", ... in reading order.
// Keys and values are not trimmed; later "=" belong to the value. Reading
// never throws: duplicate keys and colliding comment numbers are logged.
// Main thread only.

#include <map>
#include <optional>
#include <string>

class IniConfigTool {
public:
    // Reads the file when the path is not empty and the file exists.
    explicit IniConfigTool(const std::string& path = "");

    // Stores one line; `counter` numbers the comment lines.
    void Parse(int& counter, const std::string& line);
    // Adds every non-empty piece of the text between "\r\n" separators.
    void ReInit(const std::string& text);
    std::optional<std::string> Get(const std::string& key) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    int GetInt(const std::string& key, int defaultValue) const;
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    void Set(const std::string& key, const std::string& value);

    std::map<std::string, std::string> configData;
};
