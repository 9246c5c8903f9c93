#pragma once
// The global render level of detail: 0 (lowest) to 3 (highest, the start
// value). Setting it limits the engine's shader level of detail to LOD * 100
// and raises RenderEventEnum::UpdateLOD on the framework event bus.
// Main thread only.

// Framework event keys of the render helpers.
enum class RenderEventEnum { UpdateLOD = 0 };

class RenderManager {
public:
    static constexpr int MaxLOD = 3;
    static constexpr int MinLOD = 0;
    static inline int s_LOD = 3;

    static int LOD() { return s_LOD; }
    // Clamps to [MinLOD, MaxLOD], applies the shader limit, dispatches UpdateLOD
    // with no arguments.
    static void SetLOD(int value);
    static void Init() {}
};
