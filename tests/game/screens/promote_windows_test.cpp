// The result popup's two layouts and the description cell's height, on the
// shipped templates.
#include <gtest/gtest.h>

#include "ServerScreensFixture.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/PromoteSucceedWindow.h"
#include "game/screens/RelicDescription.h"
#include "game/screens/RelicPromoteWindow.h"

using namespace screenstest;

namespace {

// Signs in with relic 3101 owned before each test, since the promote window is later refreshed
// with that id.
class PromoteWindows : public ServerScreens {
protected:
    void SetUp() override {
        ServerScreens::SetUp();
        peers::GamePlayer p;
        p.relics = {{3101, 3, 1}};
        SignIn(p);
    }
};

}  // namespace

TEST_F(PromoteWindows, HallExtensionResultShowsOnlyTheExtensionNodeAndItsSixTexts) {
    UIWindowBase* popup = UIManager::OpenUIWindow("PromoteSucceedWindow");
    // Each value is stored as std::any, so the texts are wrapped in std::string: a bare literal
    // would be kept as const char* and a cast to std::string would fail.
    PromoteSucceedWindow::Data data{{"Type", 1},
                                    {"Source", std::string("100/小时")},
                                    {"Destination", std::string("250/小时")},
                                    {"Source_Lv", std::string("1级")},
                                    {"Destination_Lv", std::string("2级")},
                                    {"Source_Title", std::string("见习馆长")},
                                    {"Destination_Title", std::string("馆长")}};
    popup->Refresh({std::any(data)});
    engine::GameObject* w = popup->gameObject();
    EXPECT_TRUE(Shown(w, "root/Node_Extend"));
    // Type 1 selects the extension layout. The promotion node must be switched off as well, or
    // both layouts would overlap.
    EXPECT_FALSE(Shown(w, "root/Node_Promote"));
    EXPECT_EQ(TextOf(w, "root/Text_Note"), "扩建成功");
    EXPECT_EQ(TextOf(w, "root/Text_Source"), "100/小时");
    EXPECT_EQ(TextOf(w, "root/Text_Destination"), "250/小时");
    EXPECT_EQ(TextOf(w, "root/Node_Extend/Text_Lv_Source"), "1级");
    EXPECT_EQ(TextOf(w, "root/Node_Extend/Text_Lv_Destination"), "2级");
    EXPECT_EQ(TextOf(w, "root/Node_Extend/Text_Title_Source"), "见习馆长");
    EXPECT_EQ(TextOf(w, "root/Node_Extend/Text_Title_Destination"), "馆长");
}

TEST_F(PromoteWindows, DescriptionCellGrowsWithItsTextNeverBelowTheMinimumAndTheListFollows) {
    auto* promote = static_cast<RelicPromoteWindow*>(UIManager::OpenUIWindow("RelicPromoteWindow"));
    promote->Refresh({std::any(3101)});
    auto* cell = dynamic_cast<RelicDescription*>(promote->m_Description->GetItem(0));
    ASSERT_NE(cell, nullptr);
    // The shipped text is short enough that the cell stays at the minimum, and the list's content
    // is as high as its one cell.
    EXPECT_FLOAT_EQ(promote->m_Description->content()->sizeDelta().y, RelicDescription::c_MinHeight);

    std::string longText;
    // Sixty copies of a ten-character sentence give 600 characters, enough to wrap over many
    // lines.
    for (int i = 0; i < 60; ++i) longText += "釉色青翠，刻花流畅。";
    cell->SetContent(0, {{"Age", std::string("※ 宋代")}, {"Belong", std::string("※ 现藏本馆")},
                         {"Size", std::string("小")}, {"Source", std::string("传世")},
                         {"Description", longText}});
    auto p = [&](const char* name) { return cell->GetText(name)->preferredHeight(); };
    // Four rows are stacked, each as high as its text plus 12, so 48 is added in all. Text_Age
    // takes no part in the sum.
    const float expected = p("Text_Belong") + p("Text_Size") + p("Text_Source") + p("Text_Description") + 4 * 12;
    // Makes sure the text really exceeds the minimum; otherwise the checks below would only see
    // the lower limit.
    ASSERT_GT(expected, RelicDescription::c_MinHeight);
    EXPECT_FLOAT_EQ(cell->RectTransform()->rect().height, expected);
    EXPECT_FLOAT_EQ(cell->GetRectTransform("Description")->rect().height, p("Text_Description") + 12);
    // The list must take up the new cell height too, or its scroll range would end before the text
    // does.
    EXPECT_FLOAT_EQ(promote->m_Description->content()->sizeDelta().y, expected);
    EXPECT_EQ(TextOf(cell->gameObject(), "Description/Text_Description"), longText);
}
