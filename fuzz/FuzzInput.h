#pragma once
// What every harness shares: the input as text, and a quiet log (messages are
// still formatted and handed to listeners, only not written out).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Log.h"

inline std::string_view FuzzText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void FuzzQuietLog() {
    engine::Debug::SetMainThread();
    engine::Debug::SetSink({});
}
