/*
 * Registers the list cells' base type as a UIBase.
 */
#include "ui/ReusingScrollItemBase.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(ReusingScrollItemBase, UIBase);
