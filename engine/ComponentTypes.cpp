// Registers the engine's component bases so that classes registered with them
// as base can be created by name as components (scene and template files).
#include "engine/Object.h"
#include "engine/TypeRegistry.h"

namespace {
const engine::TypeInfo& s_componentType =
    engine::TypeRegistry::Register<engine::Component>("Component", "engine::Component");
const engine::TypeInfo& s_behaviourType =
    engine::TypeRegistry::Register<engine::Behaviour, engine::Component>("Behaviour", "engine::Behaviour");
}  // namespace
