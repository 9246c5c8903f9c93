#pragma once
// The storage room: the owned relics of one type (7 = all), four cards to a
// row (RelicItem), with the collection progress of that type. Children: the
// list view "StorageRoom" (cell template "RelicItem"), "Text_Progress" and
// the type toggles "Toggle_Type1".."Toggle_Type7". Rebuilt on open, on
// "reset_relics" and on a type change. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "game/RelicData.h"
#include "ui/ReusingScrollRect.h"
#include "ui/UIWindowBase.h"

class StorageRoomWindow : public UIWindowBase {
public:
    static constexpr int c_TypeCount = 7;
    static constexpr int c_RowSize = 4;

    engine::Ref<ReusingScrollRect> m_StorageRoom;
    int m_RelicType = 7;
    std::vector<ReusingRow> m_ViewerData;
    ReusingRow m_CellData;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;

    std::vector<ReusingRow>& GetCellData();
    void OnValueChanged(int type);
    void OnResetData();

    // The storage order: promotable first, then rarity, star and pieces
    // descending, then id ascending.
    static bool StorageOrder(const RelicData& a, const RelicData& b);
    // Sorts the relics and cuts them into rows of four ("Relic0".."Relic3").
    static void BuildRows(std::vector<RelicData> relics, std::vector<ReusingRow>& rows);

private:
    void OnToggle(int type, bool isOn);
};
