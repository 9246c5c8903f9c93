#pragma once
// Shaders: a shader asset by name (no values), and the facts shared by every
// material. Main thread only.

#include <climits>

#include "engine/Asset.h"

namespace engine {

class Shader : public Asset {
public:
    // The highest shader level of detail any shader may use (no limit by default).
    static inline int globalMaximumLOD = INT_MAX;
};

}  // namespace engine
