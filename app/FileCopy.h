#pragma once
// File copy shared by the folder and move helpers: the target is written
// atomically (temporary file + rename), so a failed copy leaves an existing
// target as it was. Throws std::filesystem::filesystem_error on failure,
// also when the target exists and overwrite is false. Any thread.

#include <string>

namespace filecopy {
void Copy(const std::string& source, const std::string& target, bool overwrite);
}
