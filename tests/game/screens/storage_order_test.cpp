// The storage order and the rows of four, on the shipped tables.
#include <gtest/gtest.h>

#include "ServerScreensFixture.h"
#include "game/screens/StorageRoomWindow.h"

using namespace screenstest;

namespace {

// The three fields are set before Init runs, so Init works on a filled relic.
RelicData R(int id, int amount, int star) {
    RelicData r;
    r.cfgId = id;
    r.amount = amount;
    r.star = star;
    r.Init();
    return r;
}

// Reduces the built rows to relic ids, one inner vector per row, with the cards in the row
// container's own iteration order. An entry that holds anything but a RelicData makes any_cast
// throw.
std::vector<std::vector<int>> Rows(std::vector<RelicData> relics) {
    std::vector<ReusingRow> rows;
    StorageRoomWindow::BuildRows(std::move(relics), rows);
    std::vector<std::vector<int>> ids;
    for (const auto& row : rows) {
        ids.emplace_back();
        for (const auto& [name, value] : row) ids.back().push_back(std::any_cast<RelicData>(value).cfgId);
    }
    return ids;
}

using StorageOrder = ServerScreens;

}  // namespace

TEST_F(StorageOrder, PromotableFirstThenRarityStarPiecesDescendingThenIdAscending) {
    struct Case {
        const char* what;
        std::vector<RelicData> relics;
        std::vector<int> order;
    };
    // Each case is given in an order that differs from the expected one, so leaving the list
    // unsorted fails all of them. Lower keys pull the other way: in "star before pieces", 2101 has
    // more pieces and the lower id, yet 2201 leads with 3 stars against 2.
    const std::vector<Case> cases = {
        {"rarity before star, both promotable", {R(2101, 16, 4), R(5101, 4, 2)}, {5101, 2101}},
        {"promotable before rarity", {R(5101, 1, 2), R(2101, 2, 1)}, {2101, 5101}},
        {"star before pieces", {R(2101, 3, 2), R(2201, 1, 3)}, {2201, 2101}},
        {"pieces before id", {R(2101, 1, 2), R(2201, 3, 2)}, {2201, 2101}},
        {"equal keys: lower id first", {R(2601, 1, 2), R(2201, 1, 2), R(2401, 1, 2)}, {2201, 2401, 2601}},
        {"five stars never promotable", {R(2201, 40, 5), R(2101, 2, 1)}, {2101, 2201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = Rows(c.relics);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.order);
    }
}

TEST_F(StorageOrder, NineRelicsMakeRowsOfFourFourAndOne) {
    std::vector<RelicData> relics;
    // With no pieces and one star each, only rarity and id are left to decide.
    for (int id : {2101, 2201, 2301, 2401, 2501, 2601, 3101, 3201, 3301}) relics.push_back(R(id, 0, 1));
    const auto rows = Rows(relics);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<int>{3101, 3201, 3301, 2101}));  // blue before green
    EXPECT_EQ(rows[1], (std::vector<int>{2201, 2301, 2401, 2501}));
    EXPECT_EQ(rows[2], (std::vector<int>{2601}));
    EXPECT_TRUE(Rows({}).empty());
}
