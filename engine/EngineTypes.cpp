// Registers the engine's own component classes.
#include "engine/Object.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(engine::Component, void);
MUSEUM_REGISTER_TYPE(engine::Behaviour, engine::Component);
MUSEUM_REGISTER_TYPE(engine::Transform, engine::Component);
