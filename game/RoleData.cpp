/*
 * Copies the player's role record out of a JSON object, one read per field, with the key spelled
 * like the field; `path` goes into every read unchanged next to the key.
 */
#include "game/RoleData.h"

#include <nlohmann/json.hpp>

#include "game/JsonFields.h"

void RoleData::ReadJson(const nlohmann::json& o, const std::string& path) {
    using JsonFields::Read;
    Read(o, "Name", Name, path);
    Read(o, "Gold", Gold, path);
    Read(o, "Exp", Exp, path);
    Read(o, "Level", Level, path);
    Read(o, "Guide", Guide, path);
    Read(o, "LastSettleTimestamp", LastSettleTimestamp, path);
    Read(o, "ExtendFinishTimestamp", ExtendFinishTimestamp, path);
    Read(o, "ExtendLootStatus", ExtendLootStatus, path);
    Read(o, "LastLevelGold", LastLevelGold, path);
    Read(o, "DailyAdVideoPlayedTimes", DailyAdVideoPlayedTimes, path);
}
