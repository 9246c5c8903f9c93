/*
 * Registers DragAcceptor with the type registry as an engine::Behaviour.
 */
#include "ui/DragAcceptor.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(DragAcceptor, engine::Behaviour);
