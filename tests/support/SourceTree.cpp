/*
 * Builds source tree paths, reading the environment anew at each call; a variable that is set but
 * empty counts as unset.
 */
#include "support/SourceTree.h"

#include <cstdlib>

#ifndef MUSEUM_SOURCE_DIR
#error "MUSEUM_SOURCE_DIR must name the source tree"
#endif

namespace testsupport {

std::string SourceDir() {
    if (const char* given = std::getenv("MUSEUM_SOURCE_DIR"); given && *given) return given;
    return MUSEUM_SOURCE_DIR;
}

std::string SourcePath(const std::string& rel) { return SourceDir() + "/" + rel; }

}  // namespace testsupport
