#pragma once
// Small file helpers of the engine. Any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Hash128.h"

namespace engine {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes to a temporary file in the same folder, flushes it and renames it
// over `path`; the folder is created when missing. On failure the old file
// stays and false is returned.
bool WriteFileAtomic(const std::string& path, std::string_view data);

// The hash sealed at the end of the file (see Hash128::SealedStream), read
// in pieces; invalid when the file cannot be read or its seal does not match.
Hash128 SealedHashOfFile(const std::string& path);

// Appends to the file (created when missing) and flushes it to the disk
// before answering. A write cut off by the end of the process leaves a
// partial tail that readers of such a log must recognise and drop. False,
// with the file possibly holding part of `data`, when the write fails.
bool AppendFileSynced(const std::string& path, std::string_view data);

// Moves a file that failed to parse aside ("<path>.bad-<n>", n one above the
// highest held) so that nothing replaces it unseen; only the newest
// kKeptAside of that file stay. Returns the new path, or empty when it could
// not move.
inline constexpr std::size_t kKeptAside = 5;
std::string MoveFileAside(const std::string& path);

}  // namespace engine
