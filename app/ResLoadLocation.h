#pragma once
// The root a location-relative path starts from (PathTool::GetPath).

enum class ResLoadLocation {
    Resource = 0,    // built-in resources
    Streaming = 1,   // streaming assets shipped in the package
    Persistent = 2,  // persistent data folder
    Catch = 3,       // temporary cache folder
};
