/*
 * Opens the loot viewer by name when the status is entered.
 */
#include "game/screens/RelicLootStatus.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(RelicLootStatus, IApplicationStatus);

void RelicLootStatus::OnEnterStatus() { OpenUI("RelicLootViewerWindow"); }
