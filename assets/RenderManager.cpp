/*
 * Stores the clamped level and sets the shader limit before raising the event, so listeners find
 * both updated: 7 gives level 3, limit 300.
 */
#include "assets/RenderManager.h"

#include "app/GlobalEvent.h"
#include "engine/Shader.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_ENUM(RenderEventEnum, {{"UpdateLOD", 0}});

void RenderManager::SetLOD(int value) {
    s_LOD = value;
    if (s_LOD > MaxLOD) s_LOD = MaxLOD;
    if (s_LOD < MinLOD) s_LOD = MinLOD;
    engine::Shader::globalMaximumLOD = s_LOD * 100;
    GlobalEvent::DispatchEvent(RenderEventEnum::UpdateLOD);
}
