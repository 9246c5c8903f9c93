/*
 * Opens the ruins window by name when its status is entered.
 */
#include "game/screens/RuinsStatus.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(RuinsStatus, IApplicationStatus);

void RuinsStatus::OnEnterStatus() { OpenUI("RuinsWindow"); }
