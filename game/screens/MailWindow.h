#pragma once
// The mail list, by state (lowest first) and newest first within a state:
// list view "MailList" (cell template "MailItem", MailCell), "Button_Close",
// "Button_Loot_All". Cell data: {"MailObj": MailData}. Rebuilt on open and
// one frame after each "mail_refresh". Main thread only.

#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/ReusingScrollRect.h"
#include "ui/UIWindowBase.h"

class MailWindow : public UIWindowBase {
public:
    engine::Ref<ReusingScrollRect> m_MailList;
    std::vector<ReusingRow> m_ViewerData;
    ReusingRow m_CellData;

    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;

    std::vector<ReusingRow>& GetCellData();
    void OnMailRefresh();
    engine::Routine Refresh();
    void OnClickClose(InputUIOnClickEvent& e);
    void OnClickLoot(InputUIOnClickEvent& e);
};
