#pragma once
// The usage record of one cached entry, kept by AssetsUnloadHandler under
// the entry's assetName. Records are never deleted. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "assets/AssetsData.h"
#include "engine/Time.h"

class UnloadAssetInfo {
public:
    std::string assetsName;
    int32_t useTimes = 0;
    // Real seconds since start-up when the entry dropped to zero references.
    float discardTime = 0;
    // Whether the entry's bundle is a dependency of another bundle.
    bool isHaveDependencies = false;
    std::shared_ptr<AssetsData> assets;
    // Seconds left before the entry's bundle file is closed.
    float unloadBundleTime = 0;

    // Unused seconds per use: larger is unloaded first.
    float GetFrequency() const { return (engine::Time::realtimeSinceStartup - discardTime) / useTimes; }
};
