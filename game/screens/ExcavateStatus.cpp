/*
 * Entering this status opens the loot window and does nothing more.
 */
#include "game/screens/ExcavateStatus.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(ExcavateStatus, IApplicationStatus);

void ExcavateStatus::OnEnterStatus() { OpenUI("ExcavateLootWindow"); }
