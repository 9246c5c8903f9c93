#pragma once
// The promotion of one relic: the card now ("Relic_Source") and after one more
// star ("Relic_Destination"), the fame now and after ("Text_Fame_Current",
// "Text_Fame_Up"), the description list "Description" (cell template
// "RelicDescription") and "Button_Promote"; "Button_Close". Refreshed with the
// relic id (int). A relic at the top star is shown as it is, without the
// promote button. Main thread only.

#include <cstdint>
#include <vector>

#include "assets/AnimData.h"
#include "engine/Object.h"
#include "game/RelicData.h"
#include "ui/ReusingScrollRect.h"
#include "ui/UIWindowBase.h"

class RelicPromoteWindow : public UIWindowBase {
public:
    static constexpr int c_TopStar = 5;

    engine::Ref<ReusingScrollRect> m_Description;
    int32_t m_RelicId = 0;
    std::vector<ReusingRow> m_ViewerData;
    ReusingRow m_CellData;

    void OnInit() override;
    void OnOpen() override;
    void OnRefresh(const ObjectArray& args) override;
    void OnClose() override;
    engine::Routine ExitAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) override;

    void ShowPage();
    std::vector<ReusingRow>& GetCellData();
    void OnClickButtonPromote(InputUIOnClickEvent& e);
    void OnClickButtonClose(InputUIOnClickEvent& e);
    void OnPromoteResponse(RelicData before, RelicData after);
    void OnRefreshContent(float height);

private:
    // The exit fade; the next opening puts the alpha back.
    AnimHandle m_FadeAnim;
};
