#include "game/screens/GameStatus.h"

#include "engine/GuardedCall.h"
#include "engine/TypeRegistry.h"
#include "game/PlayerStorage.h"
#include "game/screens/GuideSyetem.h"
#include "game/StorageHelper.h"

MUSEUM_REGISTER_TYPE(GameStatus, IApplicationStatus);

void GameStatus::OnEnterStatus() {
    // A key the guide table lacks is logged; the hall opens all the same.
    engine::GuardedCall([] { GuideSyetem::Instance()->Start(StorageHelper::Player()->GuideKey().value_or(std::string())); },
                        "GameStatus guide start: ");
    OpenUI("MajorGameWindow");
}
