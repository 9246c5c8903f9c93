#pragma once
// The byte order of multi-byte values inside message bodies.

#include <cstdint>

namespace SimpleNetCore {

enum class ByteOrder : uint8_t { BIG_ENDIAN_ORDER = 0, LITTLE_ENDIAN_ORDER = 1 };

// The names the protocol uses (BIG_ENDIAN / LITTLE_ENDIAN are macros on some
// C libraries, so the enumerators carry a suffix).
inline constexpr ByteOrder BIG_ENDIAN_ = ByteOrder::BIG_ENDIAN_ORDER;
inline constexpr ByteOrder LITTLE_ENDIAN_ = ByteOrder::LITTLE_ENDIAN_ORDER;

}  // namespace SimpleNetCore
