/*
 * Registers PoolObject with the type registry as an engine::Behaviour.
 */
#include "app/PoolObject.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(PoolObject, engine::Behaviour);
