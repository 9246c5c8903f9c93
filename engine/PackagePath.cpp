/*
 * Rewrites package asset paths by prefix match: with data folder "/d", "/d!assets/a.png" becomes
 * the streaming assets folder plus "/a.png"; others pass through.
 */
#include "engine/PackagePath.h"

#include "engine/Application.h"

namespace engine {

std::string ResolvePackagePath(const std::string& path) {
    const std::string data = Application::dataPath();
    for (const char* marker : {"!assets/", "!/assets/"}) {
        const std::string prefix = data + marker;
        if (path.starts_with(prefix)) return Application::streamingAssetsPath() + "/" + path.substr(prefix.size());
    }
    return path;
}

}  // namespace engine
