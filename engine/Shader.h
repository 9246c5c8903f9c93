#pragma once
// Shader facts shared by every material. Main thread only.

#include <climits>

namespace engine {

struct Shader {
    // The highest shader level of detail any shader may use (no limit by default).
    static inline int globalMaximumLOD = INT_MAX;
};

}  // namespace engine
