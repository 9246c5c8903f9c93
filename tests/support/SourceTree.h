#pragma once
// Where tests find the source tree (shipped tables, res/, fixtures): the
// folder named by MUSEUM_SOURCE_DIR, else the one compiled in, so that a test
// binary run by hand from the build folder behaves as under CTest.

#include <string>

namespace testsupport {

// The source tree's root, without a trailing slash.
std::string SourceDir();

// SourceDir() + "/" + rel.
std::string SourcePath(const std::string& rel);

}  // namespace testsupport
