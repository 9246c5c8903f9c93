/*
 * Registers the shared test windows and cell under their base types.
 */
#include "TestWindows.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(uifw::JournalWindow, UIWindowBase);
MUSEUM_REGISTER_TYPE(uifw::SlowWindow, uifw::JournalWindow);
MUSEUM_REGISTER_TYPE(uifw::TestCell, ReusingScrollItemBase);
