#pragma once
// A relic the player owns, as the server sends it: {"cfgId", "amount", "star"}.
// The table rows it derives from are looked up on first use and cached; a
// missing row is an error (std::runtime_error) where a derived value needs it.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/GameConfigs.h"

class RelicData {
public:
    int32_t cfgId = 0;   // a gem_info id
    int32_t amount = 0;  // pieces held; at five stars the surplus pieces
    int32_t star = 0;    // 1 to 5
    std::shared_ptr<const gem_info> cfg;             // cached, not sent
    std::shared_ptr<const gem_quality> quality_cfg;  // cached, not sent

    // Keeps `row` (or looks the gem_info row up by cfgId when none is given)
    // and looks up the gem_quality row of its rarity.
    void Init(std::shared_ptr<const gem_info> row = nullptr);
    // The gem_info row, or null when the table has none.
    std::shared_ptr<const gem_info> GetRelicCfg();
    // The gem_quality row of the relic's rarity, or null.
    std::shared_ptr<const gem_quality> GetRelicQualityCfg();
    // Type() of the cached row; 0 when no row is cached.
    int32_t GetRelicType() const;
    // 0 at star 5, else CommonDefinde::RelicPromoteCost at that star; a star
    // outside 1..5 throws std::out_of_range.
    int32_t GetPromoteCost(int32_t atStar) const;
    // Enough pieces to promote from the own star, and below five stars.
    bool GetPromoteFlag() const;
    // The fame the relic gives; 0 for either argument means the record's own.
    // Stars 2-4: lv2-lv4; star 5: lv5 + pieces x OverflowFame; otherwise lv1.
    int64_t GetRelicFame(int32_t atStar = 0, int32_t withAmount = 0);
    // RelicStarMaskImg at star - 1.
    const std::string& GetStarMask(int32_t atStar) const;

    // Strict JSON reading (game/JsonFields.h).
    void ReadJson(const nlohmann::json& object, const std::string& path);
};
