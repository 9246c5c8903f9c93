#pragma once
// Object bytes in the runtime's binary object serialization, as hashed by the
// object digests. Only texts are supported (the one kind hashed here):
//   00 | 01000000 | FFFFFFFF | 01000000 | 00000000      header (root 1, header -1, v1.0)
//   06 | 01000000 | 7-bit length of the UTF-8 bytes | the bytes   string record, id 1
//   0B                                                  end
// Any thread.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class ByteTool {
public:
    // Nothing when the text is not valid UTF-8.
    static std::optional<std::vector<std::uint8_t>> Object2Bytes(std::string_view text);
};
