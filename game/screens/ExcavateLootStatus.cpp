/*
 * Opens the ten-relic page as soon as the status is entered.
 */
#include "game/screens/ExcavateLootStatus.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(ExcavateLootStatus, IApplicationStatus);

void ExcavateLootStatus::OnEnterStatus() { OpenUI("ExcavateLootDisplayWindow"); }
