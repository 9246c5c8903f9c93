#pragma once
// Paths into the application package as the platform spells them: the data
// folder followed by "!assets/" (or "!/assets/") addresses the package's own
// assets, which this engine keeps in the streaming assets folder. Main thread
// (reads the application folders).

#include <string>

namespace engine {

// The file path for a package path; any other path unchanged.
std::string ResolvePackagePath(const std::string& path);

}  // namespace engine
