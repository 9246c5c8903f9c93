/*
 * Derives a relic's type, promotion cost and fame from the sent cfgId, amount and star and two
 * cached table rows. ReadJson sets only the three sent fields, so Init or GetRelicCfg has to cache
 * the gem_info row before the type, the quality row or the fame is asked for. The rows stay as
 * they are when cfgId changes; Init replaces both.
 */
#include "game/RelicData.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/JsonFields.h"

void RelicData::Init(std::shared_ptr<const gem_info> row) {
    cfg = row ? std::move(row) : ConfigHelper::Get<gem_info>(cfgId);
    quality_cfg = cfg ? ConfigHelper::Get<gem_quality>(cfg->Rare()) : nullptr;
}

std::shared_ptr<const gem_info> RelicData::GetRelicCfg() {
    if (!cfg) cfg = ConfigHelper::Get<gem_info>(cfgId);
    return cfg;
}

std::shared_ptr<const gem_quality> RelicData::GetRelicQualityCfg() {
    if (!quality_cfg) {
        if (!cfg) throw std::runtime_error("relic " + std::to_string(cfgId) + " has no gem_info row");
        quality_cfg = ConfigHelper::Get<gem_quality>(cfg->Rare());
    }
    return quality_cfg;
}

int32_t RelicData::GetRelicType() const { return cfg ? cfg->Type() : 0; }

int32_t RelicData::GetPromoteCost(int32_t atStar) const {
    if (atStar == 5) return 0;
    const auto& costs = CommonDefinde::RelicPromoteCost();
    auto it = costs.find(atStar);
    if (it == costs.end()) throw std::out_of_range("no promotion cost for star " + std::to_string(atStar));
    return it->second;
}

// The star test has to come first: at star 5 the cost is 0, which any amount from 0 up would meet.
bool RelicData::GetPromoteFlag() const { return star < 5 && amount >= GetPromoteCost(star); }

int64_t RelicData::GetRelicFame(int32_t atStar, int32_t withAmount) {
    if (atStar == 0) atStar = star;
    if (withAmount == 0) withAmount = amount;
    auto quality = GetRelicQualityCfg();
    if (!quality) throw std::runtime_error("relic " + std::to_string(cfgId) + " has no gem_quality row");
    switch (atStar) {
        case 2: return quality->lv2;
        case 3: return quality->lv3;
        case 4: return quality->lv4;
        // Widening the amount first makes the product 64-bit. With 3 pieces and an OverflowFame of
        // 20 this gives lv5 + 60.
        case 5: return quality->lv5 + int64_t{withAmount} * quality->OverflowFame();
        default: return quality->lv1;
    }
}

const std::string& RelicData::GetStarMask(int32_t atStar) const {
    // Star 1 reads index 0; star 0 gives -1, which the cast turns into a huge index that at()
    // refuses.
    return CommonDefinde::RelicStarMaskImg.at(static_cast<size_t>(atStar - 1));
}

void RelicData::ReadJson(const nlohmann::json& o, const std::string& path) {
    using JsonFields::Read;
    Read(o, "cfgId", cfgId, path);
    Read(o, "amount", amount, path);
    Read(o, "star", star, path);
}
