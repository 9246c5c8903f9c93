#pragma once
// Value kinds the binary writer carries beside the engine's vectors, rotation
// and colour.

#include <cstdint>
#include <string>

#include "engine/Math.h"

namespace SimpleNetCore {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vector4&) const = default;
};
struct Vector2Int {
    int32_t x = 0, y = 0;
    bool operator==(const Vector2Int&) const = default;
};
struct Vector3Int {
    int32_t x = 0, y = 0, z = 0;
    bool operator==(const Vector3Int&) const = default;
};

// A network end point: address text and port.
struct NetEndPoint {
    std::string address;
    int32_t port = 0;
    bool operator==(const NetEndPoint&) const = default;
};

// Euler angles (degrees, 0..360) of a rotation made by engine::Quaternion::Euler.
engine::Vector3 EulerAngles(const engine::Quaternion& q);

}  // namespace SimpleNetCore
