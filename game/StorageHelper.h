#pragma once
// The facade through which the screens reach the storages. Each property
// answers that storage's instance; the mail storage is reached through
// MailStorage::Instance. Main thread only.

#include "game/SceneSingleton.h"
#include "engine/Object.h"

class PlayerAccountStorage;
class PlayerStorage;
class RelicStorage;
class TaskStorage;

class StorageHelper : public engine::Behaviour, public SceneSingleton<StorageHelper> {
public:
    static PlayerAccountStorage* Account();
    static PlayerStorage* Player();
    static RelicStorage* Relic();
    static TaskStorage* Task();

    void Awake() override;
};
