#pragma once
// The player's role record as the server sends it (keys are the field names).

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

class RoleData {
public:
    std::string Name;
    int64_t Gold = 0;
    int64_t Exp = 0;                     // fame
    int32_t Level = 0;                   // hall level, a "level" id
    int32_t Guide = 0;                   // guide progress number
    uint32_t LastSettleTimestamp = 0;    // seconds; 0 = idle gold never settled
    uint32_t ExtendFinishTimestamp = 0;  // seconds at which the running extension ends
    uint8_t ExtendLootStatus = 0;        // an ExtendRefreshStatus
    int64_t LastLevelGold = 0;           // idle gold accrued at the last level change or settlement
    int32_t DailyAdVideoPlayedTimes = 0;

    void ReadJson(const nlohmann::json& object, const std::string& path);
};
