/*
 * Opens the storage room window by name when its status is entered.
 */
#include "game/screens/StorageRoomStatus.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(StorageRoomStatus, IApplicationStatus);

void StorageRoomStatus::OnEnterStatus() { OpenUI("StorageRoomWindow"); }
