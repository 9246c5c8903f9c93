/*
 * Forwards each accessor to that storage's own Instance(), so no storage pointer is kept here. The
 * accessors are static and need no StorageHelper object; Awake only claims the singleton slot for
 * the component.
 */
#include "game/StorageHelper.h"

#include "engine/TypeRegistry.h"
#include "game/PlayerAccountStorage.h"
#include "game/PlayerStorage.h"
#include "game/RelicStorage.h"
#include "game/TaskStorage.h"
#include "game/MailStorage.h"

MUSEUM_REGISTER_TYPE(StorageHelper, engine::Behaviour);

PlayerAccountStorage* StorageHelper::Account() { return PlayerAccountStorage::Instance(); }
PlayerStorage* StorageHelper::Player() { return PlayerStorage::Instance(); }
RelicStorage* StorageHelper::Relic() { return RelicStorage::Instance(); }
TaskStorage* StorageHelper::Task() { return TaskStorage::Instance(); }
MailStorage* StorageHelper::Mail() { return MailStorage::Instance(); }

void StorageHelper::Awake() { ClaimInstance(this); }
