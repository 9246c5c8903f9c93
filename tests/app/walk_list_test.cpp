/*
 * Pins down how WalkList behaves when a visitor changes the list during its own walk. The tests
 * build a short list, run Walk or Drain with a callback that changes the list or starts another
 * pass at a chosen item, and compare the recorded visits, and in places the items left, with exact
 * sequences. Walk comes in two forms: one callback visits the items, while two callbacks split the
 * work into a look that picks and an act that may change the list. Nested walks keep their own
 * positions, whereas nested drains share one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/WalkList.h"

namespace {

using Ints = std::vector<int>;

WalkList<int> Of(const Ints& items) {
    WalkList<int> list;
    for (int i : items) list.Append(i);
    return list;
}

TEST(WalkList, RemovalDuringAWalkNeitherSkipsNorRepeatsRemainingItems) {
    struct Case {
        const char* what;
        int at;      // item being visited when the removal happens
        int remove;  // item removed then
        Ints visited;
    };
    const Case cases[] = {
        {"current", 2, 2, {1, 2, 3, 4}},
        {"earlier", 3, 1, {1, 2, 3, 4}},
        {"later", 2, 3, {1, 2, 4}},
        {"absent", 2, 9, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the removal changes the list.
        WalkList<int> list = Of({1, 2, 3, 4});
        Ints visited;
        list.Walk([&](int i) {
            visited.push_back(i);
            // With "earlier", removing 1 while at 3 moves the later items down one place, and the
            // walk must still go on with 4. With "later", 3 is gone before the walk gets there, so
            // the visits are 1, 2, 4.
            if (i == c.at) list.Remove(c.remove);
        });
        EXPECT_EQ(visited, c.visited);
    }
}

TEST(WalkList, ItemsAppendedDuringAWalkAreReachedAndClearEndsIt) {
    WalkList<int> list = Of({1, 2, 3});
    Ints visited;
    list.Walk([&](int i) {
        visited.push_back(i);
        if (i == 1) list.Append(10);
        // The clear drops 3 and the 10 appended at item 1. The 20 must be appended after it: the
        // walk then finds 20 as its next item, which gives 1, 2, 20.
        if (i == 2) list.Clear();
        if (i == 2) list.Append(20);
    });
    EXPECT_EQ(visited, (Ints{1, 2, 20}));
}

TEST(WalkList, NestedWalksAreIndependentAndBothFollowARemoval) {
    WalkList<int> list = Of({1, 2, 3});
    Ints visited;
    bool nested = false;
    list.Walk([&](int i) {
        visited.push_back(i);
        if (i == 2 && !nested) {
            nested = true;
            // The inner walk starts from the first item while the outer one stands at 2. Removing
            // 1 shifts both positions: the inner walk goes on with 2 and 3, recorded as 20 and 30,
            // and the outer one then goes on with 3.
            list.Walk([&](int j) {
                visited.push_back(10 * j);
                if (j == 1) list.Remove(1);
            });
        }
    });
    EXPECT_EQ(visited, (Ints{1, 2, 10, 20, 30, 3}));
}

// The look sees the items in turn, and only those it answers true for reach the act. The 6
// appended while acting on 2 is looked at after 5 and acted on too, so 2, 4 and 6 are removed and
// 1, 3, 5 stay.
TEST(WalkList, LookingWalkActsOnPickedItemsOnlyAndFollowsTheirChanges) {
    WalkList<int> list = Of({1, 2, 3, 4, 5});
    Ints looked, acted;
    list.Walk(
        [&](const int& i) {
            looked.push_back(i);
            return i % 2 == 0;
        },
        [&](int i) {
            acted.push_back(i);
            list.Remove(i);
            if (i == 2) list.Append(6);
        });
    EXPECT_EQ(looked, (Ints{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(acted, (Ints{2, 4, 6}));
    EXPECT_EQ(Ints(list.begin(), list.end()), (Ints{1, 3, 5}));
}

TEST(WalkList, NestedDrainsShareOnePosition) {
    WalkList<int> list = Of({1, 2, 3});
    Ints visited;
    list.Drain([&](int i) {
        visited.push_back(i);
        // The inner drain goes on behind item 1 and takes 2 and 3, recorded as 20 and 30, so the
        // outer drain finds nothing left. Items stay in the list, which is why the later drain
        // visits 1, 2, 3 again.
        if (i == 1) list.Drain([&](int j) { visited.push_back(10 * j); });
    });
    EXPECT_EQ(visited, (Ints{1, 20, 30}));
    list.Drain([&](int i) { visited.push_back(i); });  // a new drain starts again
    EXPECT_EQ(visited, (Ints{1, 20, 30, 1, 2, 3}));
}

}  // namespace

namespace {

using Texts = std::vector<std::string>;

// Long texts live on the heap, so an item moved or freed under its visitor
// shows as a changed text.
std::string Long(int i) { return "item-" + std::to_string(i) + std::string(40, '.'); }

}  // namespace

TEST(WalkList, VisitedItemStaysIntactWhileTheVisitorGrowsShrinksOrClearsTheList) {
    struct Case {
        const char* what;
        std::function<void(WalkList<std::string>&, const std::string&)> change;
    };
    const Case cases[] = {
        {"grow", [](auto& l, const auto&) { for (int i = 0; i < 100; ++i) l.Append(Long(100 + i)); }},
        {"remove self", [](auto& l, const auto& item) { l.Remove(item); }},
        {"remove earlier", [](auto& l, const auto&) { l.Remove(Long(0)); }},
        {"clear", [](auto& l, const auto&) { l.Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkList<std::string> list;
        for (int i = 0; i < 3; ++i) list.Append(Long(i));
        Texts seenAfter;
        bool changed = false;
        list.Walk([&](const std::string& item) {
            // A real copy, since item is only a reference and would show the damaged text on both
            // sides of the comparison.
            const std::string before = item;
            if (item == Long(1) && !changed) {
                changed = true;
                c.change(list, item);
            }
            EXPECT_EQ(item, before);
            seenAfter.push_back(item);
        });
        // Index 1 exists in every case: the change happens during the second visit, and that visit
        // still finishes and records its item, even when the list was cleared.
        EXPECT_EQ(seenAfter[1], Long(1));
    }
}

// An act that returns bool decides whether its item stays. Item 3 is never picked, 2 and 4 answer
// true and go, and 1 and the 5 appended during its visit answer false, so 1, 3, 5 are left.
TEST(WalkList, ActAnsweringTrueRemovesTheItemAfterItsVisit) {
    WalkList<int> list = Of({1, 2, 3, 4});
    Ints acted;
    list.Walk([](const int& i) { return i != 3; },
              [&](const int& i) {
                  acted.push_back(i);
                  if (i == 1) list.Append(5);
                  return i % 2 == 0;
              });
    EXPECT_EQ(acted, (Ints{1, 2, 4, 5}));
    EXPECT_EQ(Ints(list.begin(), list.end()), (Ints{1, 3, 5}));
}

TEST(WalkList, LookingWalkFollowsEveryKindOfChangeMadeByAnAct) {
    Ints many;
    for (int i = 100; i < 164; ++i) many.push_back(i);  // past any spare capacity
    struct Case {
        const char* what;
        std::function<void(WalkList<int>&)> change;  // made while acting on item 2
        Ints acted, left;
    };
    // Expected result of "append many": 1 to 5 followed by 100 to 163, 69 items, the same for
    // visits and leftovers because nothing is removed.
    Ints allActed{1, 2, 3, 4, 5}, allLeft{1, 2, 3, 4, 5};
    allActed.insert(allActed.end(), many.begin(), many.end());
    allLeft.insert(allLeft.end(), many.begin(), many.end());
    const Case cases[] = {
        {"remove earlier", [](auto& l) { l.Remove(1); }, {1, 2, 3, 4, 5}, {2, 3, 4, 5}},
        {"remove later", [](auto& l) { l.Remove(4); }, {1, 2, 3, 5}, {1, 2, 3, 5}},
        {"remove self", [](auto& l) { l.Remove(2); }, {1, 2, 3, 4, 5}, {1, 3, 4, 5}},
        {"clear", [](auto& l) { l.Clear(); }, {1, 2}, {}},
        {"clear and append", [](auto& l) { l.Clear(); l.Append(9); }, {1, 2, 9}, {9}},
        {"append many", [&](auto& l) { for (int i : many) l.Append(i); }, allActed, allLeft},
    };
    // The look picks every item, so acted shows the whole path of the walk. After "clear and
    // append" the 9 is the only item and comes next, giving 1, 2, 9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkList<int> list = Of({1, 2, 3, 4, 5});
        Ints acted;
        list.Walk([](const int&) { return true; },
                  [&](int i) {
                      acted.push_back(i);
                      if (i == 2) c.change(list);
                  });
        EXPECT_EQ(acted, c.acted);
        EXPECT_EQ(Ints(list.begin(), list.end()), c.left);
    }
}
