#pragma once
// Small file helpers of the engine. Any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes to a temporary file in the same folder, flushes it and renames it
// over `path`; the folder is created when missing. On failure the old file
// stays and false is returned.
bool WriteFileAtomic(const std::string& path, std::string_view data);

// Moves a file that failed to parse aside ("<path>.bad-<n>", n one above the
// highest held) so that nothing replaces it unseen; only the newest
// kKeptAside of that file stay. Returns the new path, or empty when it could
// not move.
inline constexpr std::size_t kKeptAside = 5;
std::string MoveFileAside(const std::string& path);

}  // namespace engine
