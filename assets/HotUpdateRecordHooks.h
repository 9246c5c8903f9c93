#pragma once
// The reads of the hot-update record table "HotUpdateRecord" that the load
// paths need: which bundles have a downloaded copy, and whether a complete
// update is installed. The record tables' owner fills the slots at start-up;
// an empty slot answers as a device without downloads ("null", false).
// Main thread only.

#include <functional>
#include <string>

struct HotUpdateRecordHooks {
    static constexpr const char* c_HotUpdateRecordName = "HotUpdateRecord";
    static constexpr const char* c_useHotUpdateRecordKey = "UseHotUpdate";

    // The text record under `key` (a bundle name as the bundle manifest
    // spells it), "null" when absent: the hash text of the downloaded copy.
    static inline std::function<std::string(const std::string& key)> GetRecord;
    // The bool record "UseHotUpdate", false when absent.
    static inline std::function<bool()> UseHotUpdate;

    static std::string CallGetRecord(const std::string& key) { return GetRecord ? GetRecord(key) : "null"; }
    static bool CallUseHotUpdate() { return UseHotUpdate ? UseHotUpdate() : false; }

    // Empties both slots (tests).
    static void Clear() {
        GetRecord = nullptr;
        UseHotUpdate = nullptr;
    }
};
