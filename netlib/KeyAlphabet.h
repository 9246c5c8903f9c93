#pragma once
// The 60-character alphabet from which RC4 keys and login keys are drawn:
// A-Z without I, a-z without l, 0-9, in that order. Both peers hold it.

#include <string_view>

namespace SimpleNetCore {

inline constexpr std::string_view kKeyAlphabet =
    "ABCDEFGHJKLMNOPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789";
static_assert(kKeyAlphabet.size() == 60);

}  // namespace SimpleNetCore
