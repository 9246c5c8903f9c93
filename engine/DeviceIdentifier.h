#pragma once
// The device's unique identifier kept in the data folder. A data folder is
// one device: the client calls LoadOrCreateDeviceIdentifier once the root is
// set, which replaces SystemInfo::deviceUniqueIdentifier (whatever the
// settings named) with the folder's own. Main thread.

#include <string>

namespace engine {

inline constexpr const char* c_deviceIdentifierFile = "DeviceIdentifier.txt";

// The identifier file of the data folder (Application::root()).
std::string DeviceIdentifierPath();

// Reads the data folder's identifier into SystemInfo::deviceUniqueIdentifier;
// at the folder's first start makes a random version-4 UUID (cryptographic
// source) and writes it there (temporary file, flush, rename). A file that
// holds no identifier is moved aside and replaced. Returns false (logged)
// when a new identifier cannot be made or written; a new one that could not
// be written still holds for this run.
bool LoadOrCreateDeviceIdentifier();

}  // namespace engine
