#pragma once
// Framework data tables by logical name: the text is fetched once (through
// the resource manager while the program runs; from the built-in file
// "Data/<name>.txt" when running as an editing tool outside play), parsed and
// cached until CleanCache. Main thread only; no locks.

#include <map>
#include <memory>
#include <string>

#include "app/DataTable.h"

class DataManager {
public:
    static constexpr const char* c_directoryName = "Data";
    static constexpr const char* c_expandName = "txt";

    // Whether the resources manifest knows the name.
    static bool GetIsExistData(const std::string& DataName);

    // The cached table, else the newly loaded one (the same object until
    // CleanCache). Any failure raises "GetData Exception ->" + name + "<- : "
    // + the cause's full text ("Dont Find ->" + name + "<-" for a missing or
    // empty text, or the analysis error); nothing is cached then.
    static std::shared_ptr<DataTable> GetData(const std::string& DataName);

    // Gives back each cached table's text resource once and empties the cache.
    static void CleanCache();

    // Empties the cache without giving anything back (tests).
    static void ResetForTests() { s_dataCache.clear(); }

private:
    static inline std::map<std::string, std::shared_ptr<DataTable>> s_dataCache;
};
