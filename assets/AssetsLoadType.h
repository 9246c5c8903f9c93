#pragma once
// Where assets are loaded from, chosen once at start-up for the whole run.

enum class AssetsLoadType {
    Resources = 0,    // the engine's built-in resources
    AssetBundle = 1,  // bundle files: shipped in the streaming folder, downloaded copies in the persistent one
};
