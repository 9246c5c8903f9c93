#pragma once
// The hot-update record table and its keys, read by the load paths: which
// bundles have a downloaded copy (the hash text under the bundle's name,
// "null" when absent) and whether a complete update is installed.

inline constexpr const char* c_HotUpdateRecordName = "HotUpdateRecord";
inline constexpr const char* c_useHotUpdateRecordKey = "UseHotUpdate";
