/*
 * Turns rows of the loaded tables into integers and texts once and serves them from a cache. Each
 * table-derived accessor goes through Values(), which compares table versions, then returns the
 * cached set, repeats the remembered failure or runs Fill(). Cache, failure and version are shared
 * by all callers without a lock. References to the maps and texts die with the cached set, so they
 * must not be kept across a table load.
 */
#include "game/CommonDefinde.h"

#include <cmath>
#include <memory>
#include <optional>

#include "game/ConfigHelper.h"

namespace {

struct TableValues {
    int32_t fisrtDungeonGold = 0;
    int32_t singleExcavateCost = 0;
    int32_t multipleExcavateCost = 0;
    int32_t basicGoldenCount = 0;
    int32_t commonPurpleRate = 0;
    int32_t commonBlueRate = 0;
    int32_t commonGreenRate = 0;
    std::map<int32_t, int32_t> relicPromoteCost;
    int32_t overflowFame[4] = {0, 0, 0, 0};
    std::map<int32_t, std::string> language;
};

std::unique_ptr<TableValues> s_values;
std::optional<std::string> s_failure;  // the configuration error, repeated until Reset
uint64_t s_tablesVersion = 0;           // ConfigHelper's tables the values came from

// Drops the fraction, so 2.9 gives 2 and -2.9 gives -2; v must fit int32_t, as converting a larger
// float is undefined.
int32_t Truncate(float v) { return static_cast<int32_t>(std::trunc(v)); }

float ConstantParam(int32_t id) {
    auto row = ConfigHelper::Get<constant>(id);
    if (!row) throw CommonDefindeError("CommonDefinde: the table \"constant\" has no row " + std::to_string(id));
    return row->param;
}

std::unique_ptr<TableValues> Fill() {
    if (!ConfigHelper::GetAll<constant>() || !ConfigHelper::GetAll<language>())
        throw CommonDefindeError("CommonDefinde: used before the tables \"constant\" and \"language\" were loaded");
    auto v = std::make_unique<TableValues>();
    v->fisrtDungeonGold = Truncate(ConstantParam(2));
    v->singleExcavateCost = Truncate(ConstantParam(3));
    v->multipleExcavateCost = Truncate(ConstantParam(4));
    v->basicGoldenCount = Truncate(ConstantParam(5));
    // Fractions of a percent are cut here, before the green rate is taken: a param of 0.125
    // becomes 12.5 and is stored as 12.
    v->commonPurpleRate = Truncate(ConstantParam(6) * 100.0f);
    v->commonBlueRate = Truncate(ConstantParam(7) * 100.0f);
    for (int32_t star = 1; star <= 4; ++star) v->relicPromoteCost[star] = Truncate(ConstantParam(8 + star));
    for (int32_t i = 0; i < 4; ++i) v->overflowFame[i] = Truncate(ConstantParam(13 + i));
    // Green takes what the others leave, cut fractions included, so the four add up to 100: 5
    // golden, 12 purple and 25 blue give 58.
    v->commonGreenRate = 100 - (v->basicGoldenCount + v->commonPurpleRate + v->commonBlueRate);
    for (const auto& [id, row] : *ConfigHelper::GetAll<language>()) v->language[id] = row->ContentFormat();
    return v;
}

const TableValues& Values() {
    // Must come before the cache test, or values and failures from replaced tables would still be
    // served.
    if (s_tablesVersion != ConfigHelper::TablesVersion()) {
        CommonDefinde::Reset();
        s_tablesVersion = ConfigHelper::TablesVersion();
    }
    if (s_values) return *s_values;
    if (s_failure) throw CommonDefindeError(*s_failure);
    try {
        s_values = Fill();
    } catch (const CommonDefindeError& e) {
        // Fill() builds a separate object, so a failure leaves s_values null and only the message
        // is kept for later calls.
        s_failure = e.what();
        throw;
    }
    return *s_values;
}

}  // namespace

int32_t CommonDefinde::FisrtDungeonGold() { return Values().fisrtDungeonGold; }
int32_t CommonDefinde::SingleExcavateCost() { return Values().singleExcavateCost; }
int32_t CommonDefinde::MultipleExcavateCost() { return Values().multipleExcavateCost; }
int32_t CommonDefinde::BasicGoldenCount() { return Values().basicGoldenCount; }
int32_t CommonDefinde::CommonPurpleRate() { return Values().commonPurpleRate; }
int32_t CommonDefinde::CommonBlueRate() { return Values().commonBlueRate; }
int32_t CommonDefinde::CommonGreenRate() { return Values().commonGreenRate; }
const std::map<int32_t, int32_t>& CommonDefinde::RelicPromoteCost() { return Values().relicPromoteCost; }
int32_t CommonDefinde::GreenOverflowFame1() { return Values().overflowFame[0]; }
int32_t CommonDefinde::BlueOverflowFame1() { return Values().overflowFame[1]; }
int32_t CommonDefinde::PurpleOverflowFame1() { return Values().overflowFame[2]; }
int32_t CommonDefinde::GoldenOverflowFame1() { return Values().overflowFame[3]; }
const std::map<int32_t, std::string>& CommonDefinde::Language() { return Values().language; }

const std::string& CommonDefinde::LanguageText(int32_t id) {
    const auto& texts = Language();
    auto it = texts.find(id);
    if (it == texts.end()) throw std::out_of_range("CommonDefinde: no language text " + std::to_string(id));
    return it->second;
}

void CommonDefinde::Reset() {
    // s_tablesVersion stays as it is; with both caches empty the next use runs Fill() again
    // anyway.
    s_values.reset();
    s_failure.reset();
}
