#pragma once
// The facade through which the screens reach the storages. Each property
// answers that storage's instance. Main thread only.

#include "game/SceneSingleton.h"
#include "engine/Object.h"

class PlayerAccountStorage;
class PlayerStorage;
class RelicStorage;
class TaskStorage;
class MailStorage;

class StorageHelper : public engine::Behaviour, public SceneSingleton<StorageHelper> {
public:
    static PlayerAccountStorage* Account();
    static PlayerStorage* Player();
    static RelicStorage* Relic();
    static TaskStorage* Task();
    static MailStorage* Mail();

    void Awake() override;
};
