/*
 * Tests a scroll list that keeps cells just for the rows in view and reuses them as it moves. The
 * fixture builds a cell prefab 100 high and two windows with a list 250 high, one of them
 * inverted. Open names the cell prefab and hands over the rows; a test then moves the content with
 * SetPos or a drag and compares the row indices held by the cells in m_items.
 */
#include <set>

#include "TestWindows.h"
#include "UiFixture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIValues.h"
#include "ui/ReusingScrollRect.h"

using namespace uifw;

namespace {

class RecyclingList : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Add("Cell", Node("Cell", {Rt(0, 0, 1080, 100), C("Image"), C("TestCell")}));
        AddList("ListWindow", false);
        AddList("InvertedList", true);
        Reload();
        UIManager::Init();
    }
    // The two windows differ in name and inversion flag alone. Movement is unrestricted, so the
    // content is not pulled back to its bounds after a test has moved it.
    void AddList(const std::string& name, bool inverted) {
        Add(name, Window(name, "JournalWindow", "Normal",
                         {Node("List",
                               {Rt(0, 0, 1080, 250), C("Image"),
                                C("ReusingScrollRect", {{"m_content", "Content"},
                                                        {"m_horizontal", false},
                                                        {"m_vertical", true},
                                                        {"m_movementType", "Unrestricted"},
                                                        {"m_isInversion", inverted}})},
                               {Node("Content", {C("RectTransform")})})},
                         {"List"}));
    }
    // The rows are default constructed because their number is all that matters here. It must not
    // be negative: the cast to size_t would turn it into a huge count. Cells are in place on
    // return, with no frame needed.
    ReusingScrollRect* Open(int rows, const std::string& name = "ListWindow") {
        UIWindowBase* w = UIManager::OpenUIWindow(name);
        ReusingScrollRect* list = w->GetReusingScrollRect("List");
        list->SetItem("Cell");
        list->SetData(std::vector<ReusingRow>(static_cast<size_t>(rows)));
        return list;
    }
    // Collects indices into a set because reused cells need not stand in row order in m_items.
    // Handles that have become empty are skipped.
    static std::set<int> Shown(ReusingScrollRect* list) {
        std::set<int> out;
        for (auto& r : list->m_items)
            if (auto* c = r.get()) out.insert(c->m_index);
        return out;
    }
};

}  // namespace

TEST_F(RecyclingList, OnlyRowsMeetingTheViewportHaveCellsAndScrollingReusesThem) {
    ReusingScrollRect* list = Open(50);
    EXPECT_EQ(Shown(list), (std::set<int>{0, 1, 2}));
    auto* row0 = static_cast<TestCell*>(list->GetItem(0));
    ASSERT_NE(row0, nullptr);
    // The view now spans 101 to 351: row 0 ends at 100 and leaves, row 3 starts at 300 and enters.
    list->SetPos({0, 101});
    EXPECT_EQ(Shown(list), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(list->GetItem(3), row0);  // the hidden cell came back for row 3
    EXPECT_EQ(row0->m_contents, (std::vector<int>{0, 3}));
    // One hide on leaving and one show on coming back; the first fill of a new cell is not counted
    // as a show.
    EXPECT_EQ(row0->m_hides, 1);
    EXPECT_EQ(row0->m_shows, 1);
    EXPECT_EQ(list->GetItem(0), nullptr);
    // The content is sized for all rows, with or without a cell: 50 times 100.
    EXPECT_EQ(list->content()->sizeDelta().y, 5000);
}

TEST_F(RecyclingList, ARowTouchingTheViewportEdgeCountsAsVisible) {
    ReusingScrollRect* list = Open(50);
    list->SetPos({0, 100});  // row 0's bottom edge touches the view's top edge
    EXPECT_EQ(Shown(list), (std::set<int>{0, 1, 2, 3}));
    // Half a unit further, row 0 ends above the view at 100.5 and loses its cell.
    list->SetPos({0, 100.5f});
    EXPECT_EQ(Shown(list), (std::set<int>{1, 2, 3}));
}

TEST_F(RecyclingList, AJumpCachesEveryCellAndFillsTheNewRowsFromTheCache) {
    ReusingScrollRect* list = Open(1000);
    std::set<ReusingScrollItemBase*> cells;
    for (auto& r : list->m_items) cells.insert(r.get());
    // The view spans 50000.5 to 50250.5, which meets rows 500 to 502. The extra half keeps row
    // 499, ending at 50000, from touching the edge. No row is shared with the old view, so all
    // three cells have to change rows.
    list->SetPos({0, 50000.5f});
    EXPECT_EQ(Shown(list), (std::set<int>{500, 501, 502}));
    std::set<ReusingScrollItemBase*> after;
    for (auto& r : list->m_items) after.insert(r.get());
    EXPECT_EQ(after, cells);  // no new objects
    // Three cells went into the cache and three rows needed one, so nothing is left over.
    EXPECT_TRUE(list->m_itemCaches.empty());
}

TEST_F(RecyclingList, ZeroRowsShowNothing) {
    ReusingScrollRect* list = Open(0);
    EXPECT_TRUE(list->m_items.empty());
    EXPECT_EQ(list->content()->sizeDelta().y, 0);
}

TEST_F(RecyclingList, InvertedRowsRunUpwards) {
    ReusingScrollRect* list = Open(10, "InvertedList");
    ASSERT_NE(list->GetItem(1), nullptr);
    auto* rt = dynamic_cast<engine::RectTransform*>(list->GetItem(1)->transform());
    // Row 1 sits at its index times the cell height, 1 × 100, in the positive direction.
    EXPECT_EQ(rt->anchoredPosition(), (engine::Vector2{0, 100}));
    EXPECT_EQ(Shown(list), (std::set<int>{0, 1, 2}));
}

TEST_F(RecyclingList, DraggingScrollsThroughTheInputBusOnly) {
    ReusingScrollRect* list = Open(50);
    const float before = list->content()->anchoredPosition().y;
    engine::EventSystem::DragAt("UIManager/Canvas/Normal/ListWindow/List", {0, 400}, 8);
    const float moved = list->content()->anchoredPosition().y - before;
    // The check leaves slack below the 400 dragged rather than asking for an exact distance. Past
    // 300, row 0 with its 100 units is well out of view.
    EXPECT_GT(moved, 300);
    EXPECT_EQ(Shown(list).count(0), 0u);
    // With the input proxies off the drag reaches the bus but moves nothing.
    IInputProxyBase::SetActive(false);
    // Read again after the switch, so the exact comparison below covers the second drag alone.
    const float stay = list->content()->anchoredPosition().y;
    engine::EventSystem::DragAt("UIManager/Canvas/Normal/ListWindow/List", {0, -300}, 8);
    EXPECT_EQ(list->content()->anchoredPosition().y, stay);
}

TEST_F(RecyclingList, DisposeHandsEveryCellBackAndRefreshRefills) {
    ReusingScrollRect* list = Open(20);
    auto* cell = static_cast<TestCell*>(list->GetItem(1));
    list->Refresh();
    // Refresh fills the same cell again with the same row, so index 1 is recorded twice.
    EXPECT_EQ(cell->m_contents, (std::vector<int>{1, 1}));
    list->Dispose();
    EXPECT_TRUE(list->m_items.empty());
    EXPECT_EQ(cell->m_exits, 1);
    // The pool is keyed by prefab name and receives the three cells that were in view, not one per
    // row of the 20.
    EXPECT_EQ(SceneObjectManager::GetRecyclePool()["Cell"].size(), 3u);
}

TEST_F(RecyclingList, TheMeasuredTemplateCellIsHiddenSoATapReachesTheRowUnderIt) {
    ReusingScrollRect* list = Open(5);
    engine::GameObject* tmpl = list->m_itemTemplate.get();
    ASSERT_NE(tmpl, nullptr);
    EXPECT_FALSE(tmpl->activeSelf());
    // The template sits at the list's centre, over row 1; the row takes the pointer.
    auto* row1 = list->GetItem(1);
    ASSERT_NE(row1, nullptr);
    engine::UIDrawList::Build();  // places the canvas
    const engine::Rect r = dynamic_cast<engine::RectTransform*>(row1->transform())->worldRect();
    // Row 1 spans 100 to 200 of the view, so its middle is at 150. The template, 100 high around
    // the view's centre at 125, spans 75 to 175 and would lie under this point too if it were
    // active.
    engine::GameObject* hit = engine::EventSystem::RaycastTop({r.x + r.width / 2, r.y + r.height / 2});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, row1->gameObject()) << engine::ScenePath(hit->transform());
}
