#pragma once
// The result popup of relic promotions and hall extensions, refreshed with
// one string-keyed map (first argument):
//   "Type" int: 1 hall extension, anything else a relic promotion (2);
//   extension: "Source", "Destination" (income texts), "Source_Lv",
//   "Destination_Lv", "Source_Title", "Destination_Title" (texts);
//   promotion: "Source", "Destination" (RelicData before and after).
// Children: "root", "Node_Extend", "Node_Promote", "Text_Note", "Text_Source",
// "Text_Destination", "Text_Lv_Source", "Text_Title_Source",
// "Text_Lv_Destination", "Text_Title_Destination", the cards "Relic_Source"
// and "Relic_Destination", "Button_Close". Main thread only.

#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "ui/UIWindowBase.h"

class PromoteSucceedWindow : public UIWindowBase {
public:
    using Data = std::map<std::string, std::any>;

    Data m_Data;
    int m_Type = 0;
    int32_t m_RelicId = 0;

    void OnOpen() override;
    void OnRefresh(const ObjectArray& args) override;
    engine::Routine EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs) override;

    void ShowPage();
    void OnClickButtonClose(InputUIOnClickEvent& e);
};
