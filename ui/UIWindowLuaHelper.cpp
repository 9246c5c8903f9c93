/*
 * Puts the empty window class in the type registry under UIWindowBase.
 */
#include "ui/UIWindowLuaHelper.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(UIWindowLuaHelper, UIWindowBase);
