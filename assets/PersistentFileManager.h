#pragma once
// Plain text files in the folder "PersistentFile" of the persistent data
// folder, named <name>.txt, for the developer menu. Names that would leave
// the folder are refused (logged; reads give "", writes do nothing).
// Main thread only.

#include <string>
#include <vector>

class PersistentFileManager {
public:
    static constexpr const char* c_directoryName = "PersistentFile";
    static constexpr const char* c_expandName = "txt";

    static std::string GetData(const std::string& name);
    static void SaveData(const std::string& name, const std::string& content);
    // Names of the ".txt" files, without the extension; creates the folder.
    static std::vector<std::string> GetFileList();
    // "" for a refused name.
    static std::string GetPath(const std::string& name);
};
