/*
 * Lists the owned relics of the chosen type in a scrolling grid, with a label for how many kinds
 * have been collected. A toggle sets the type, and that change, an opening or a ResetRelics event
 * each rebuild the rows from storage. The relics are sorted by a precomputed key and cut into rows
 * whose cells are found by name.
 */
#include "game/screens/StorageRoomWindow.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"
#include "game/CommonDefinde.h"
#include "game/EventHelper.h"
#include "game/RelicStorage.h"
#include "game/StorageHelper.h"

MUSEUM_REGISTER_TYPE(StorageRoomWindow, UIWindowBase);

namespace {
constexpr int32_t c_ProgressText = 207;  // en_StorageRoom_Collecting_Progress

struct SortKey {
    bool promotable;
    int32_t rare, star, amount, id;
};
SortKey KeyOf(const RelicData& r) {
    // The rarity is the thousands part of the configuration id: 3012 gives 3.
    return {r.GetPromoteFlag(), r.cfgId / 1000, r.star, r.amount, r.cfgId};
}
// Promotable relics come first, then higher rarity, star and amount, and finally the lower id.
// Negating the flag and the numbers turns the ascending tuple comparison into a descending one;
// the id settles ties, so different relics never compare as equal.
bool Before(const SortKey& a, const SortKey& b) {
    return std::tuple(!a.promotable, -a.rare, -a.star, -a.amount, a.id) <
           std::tuple(!b.promotable, -b.rare, -b.star, -b.amount, b.id);
}
}  // namespace

void StorageRoomWindow::OnInit() {
    m_StorageRoom = GetReusingScrollRect("StorageRoom");
    m_StorageRoom->SetItem("RelicItem");
    for (int type = 1; type <= c_TypeCount; ++type) {
        const std::string name = "Toggle_Type" + std::to_string(type);
        // Types without a toggle in the template are skipped, so the template may offer fewer than
        // c_TypeCount.
        if (!GetHasChildObject(name)) continue;
        GetToggle(name)->onValueChanged.AddListener([this, type](bool on) { OnToggle(type, on); }, this);
    }
}

void StorageRoomWindow::OnOpen() {
    EventHelper::On(GameEvents::ResetRelics, this, &StorageRoomWindow::OnResetData);
    m_StorageRoom->Init(UIEventKey(), 0);
    m_StorageRoom->SetData(GetCellData());
}

void StorageRoomWindow::OnClose() {
    EventHelper::Off(GameEvents::ResetRelics, this, &StorageRoomWindow::OnResetData);
    m_StorageRoom->Dispose();
}

void StorageRoomWindow::OnToggle(int type, bool isOn) {
    // The toggle being switched off also reports a change; reacting only to the one switched on
    // avoids a rebuild for the type being left.
    if (isOn) OnValueChanged(type);
}

void StorageRoomWindow::OnValueChanged(int type) {
    m_RelicType = type;
    OnResetData();
}

// The list is disposed and initialised again before it takes the new rows, the same sequence as a
// closing followed by an opening.
void StorageRoomWindow::OnResetData() {
    m_StorageRoom->Dispose();
    m_StorageRoom->Init(UIEventKey(), 0);
    m_StorageRoom->SetData(GetCellData());
}

bool StorageRoomWindow::StorageOrder(const RelicData& a, const RelicData& b) { return Before(KeyOf(a), KeyOf(b)); }

// Appends to rows without clearing them, so the caller empties the list first. No relics means no
// rows.
void StorageRoomWindow::BuildRows(std::vector<RelicData> relics, std::vector<ReusingRow>& rows) {
    // Keys computed once per relic, not once per comparison.
    std::vector<std::pair<SortKey, size_t>> order;
    order.reserve(relics.size());
    for (size_t i = 0; i < relics.size(); ++i) order.emplace_back(KeyOf(relics[i]), i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
    static const std::string names[c_RowSize] = {"Relic0", "Relic1", "Relic2", "Relic3"};
    // Rounds up to whole rows: with four to a row, 9 relics need (9 + 3) / 4 = 3.
    rows.reserve(rows.size() + (relics.size() + c_RowSize - 1) / c_RowSize);
    ReusingRow row;
    size_t c = 0;
    for (const auto& [key, i] : order) {
        // Moving is possible because the keys were taken beforehand and each index occurs once in
        // order.
        row.emplace(names[c % c_RowSize], std::move(relics[i]));
        ++c;
        // A row is closed when full or at the last relic, so the last one may hold fewer cells.
        // The clear gives the moved-from row a known empty state before it is filled again.
        if (c == relics.size() || c % c_RowSize == 0) rows.push_back(std::move(row)), row.clear();
    }
}

std::vector<ReusingRow>& StorageRoomWindow::GetCellData() {
    m_ViewerData.clear();
    m_CellData.clear();
    std::vector<RelicData> relics;
    RelicStorage* store = StorageHelper::Relic();
    for (const auto& entry : store->GetRelicMap(m_RelicType)) relics.push_back(entry.second);
    // Counted before the relics are moved into BuildRows, since the vector must not be relied on
    // afterwards.
    const size_t n = relics.size();
    BuildRows(std::move(relics), m_ViewerData);

    int32_t kinds = 0;
    try {
        // A type without a known maximum throws; it is logged and the label shows 0 as the total,
        // while the rows are still returned.
        kinds = store->GetRelicMaxCountByType(m_RelicType);
    } catch (const std::out_of_range& e) {
        engine::Debug::LogError(std::string("StorageRoomWindow: ") + e.what());
    }
    SetText("Text_Progress", CommonDefinde::LanguageText(c_ProgressText) + std::to_string(n) + "/" +
                                 std::to_string(kinds));
    return m_ViewerData;
}
