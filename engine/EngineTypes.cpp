// Registers the engine's component bases so that classes registered with
// them as base can be created by name as components.
#include "engine/Object.h"
#include "engine/TypeRegistry.h"

namespace {
const auto& s_componentType = engine::TypeRegistry::Register<engine::Component>("Component", "engine::Component");
const auto& s_behaviourType =
    engine::TypeRegistry::Register<engine::Behaviour, engine::Component>("Behaviour", "engine::Behaviour");
}  // namespace
