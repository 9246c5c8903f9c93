// What the table's row storage could get wrong: rows read from text view the
// table's one cell buffer, and must still read, copy and write as plain maps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "TextResources.h"
#include "app/DataTable.h"

namespace {

// The tests lean on two details: row 2 has nothing but its id, and the default line gives speed 3
// but no name.
const char* const kText = "id\tname\tspeed\r\ndefault\t\t3\r\n1\tA\t5\r\n2\t\t\r\n3\tC\t7\r\n";

// Builds the map from the row's own iterators, so a comparison also shows which cells iteration
// leaves out, such as the empty ones of row 2.
std::map<std::string, std::string> CellsOf(const SingleData& row) {
    return std::map<std::string, std::string>(row.begin(), row.end());
}

}  // namespace

// Takes rows out of the table in four ways: copy construction, copy assignment, move, and a copy
// placed in a map. Each of them must keep its text readable by itself once the table is gone.
TEST(TableStorage, CopiesAndMovesOfARowOutliveTheirTable) {
    auto t = DataTable::Analysis(kText);
    SingleData copy = t->at("1");
    SingleData assigned;
    assigned = std::as_const(*t).at("3");
    SingleData moved = std::move(t->at("2"));
    std::map<std::string, SingleData> kept;
    kept.emplace("1", std::as_const(*t).at("1"));
    // Gives up the test's only handle to the table, so the reads below cannot lean on it.
    t.reset();

    EXPECT_EQ(CellsOf(copy), (std::map<std::string, std::string>{{"id", "1"}, {"name", "A"}, {"speed", "5"}}));
    EXPECT_EQ(copy.m_SingleDataKey, "1");
    EXPECT_EQ(std::as_const(assigned).at("name"), "C");
    // The name and speed cells of row 2 are empty, so the id is all that is left to move.
    EXPECT_EQ(CellsOf(moved), (std::map<std::string, std::string>{{"id", "2"}}));
    EXPECT_EQ(std::as_const(kept.at("1")).at("speed"), "5");
}

// The source of the move is still a row of the table, so unlike an ordinary moved-from map it must
// go on giving its cells.
TEST(TableStorage, MovingARowOutOfItsTableLeavesTheTableReadable) {
    auto t = DataTable::Analysis(kText);
    SingleData moved = std::move(t->at("1"));
    EXPECT_EQ(std::as_const(*t).at("1").at("name"), "A");
    EXPECT_EQ(std::as_const(moved).at("name"), "A");
}

TEST(TableStorage, WritesThroughATableRowChangeOnlyThatRow) {
    auto t = DataTable::Analysis(kText);
    SingleData& row = t->at("1");
    // This reference is held across all later writes to the row, so storage that moved its values
    // while growing would leave it dangling.
    std::string& name = row["name"];
    EXPECT_EQ(name, "A");
    name = "changed";
    row["extra"] = "new";
    row.erase("speed");
    // References into a written row stay valid across further writes, as a map's do.
    for (int i = 0; i < 100; ++i) row["k" + std::to_string(i)] = "v";
    EXPECT_EQ(name, "changed");

    const SingleData& seen = std::as_const(*t).at("1");
    EXPECT_EQ(seen.at("name"), "changed");
    EXPECT_EQ(seen.at("extra"), "new");
    EXPECT_FALSE(seen.contains("speed"));
    // An erased cell counts as a missing one, so the getter goes to the default line and finds 3.
    EXPECT_EQ(seen.GetInt("speed"), 3);  // the column default again
    // The cells id, name and extra make 3, and k0 to k99 add 100; speed was erased.
    EXPECT_EQ(seen.size(), 103u);
    // Its neighbours still read their own cells.
    EXPECT_EQ(CellsOf(std::as_const(*t).at("3")),
              (std::map<std::string, std::string>{{"id", "3"}, {"name", "C"}, {"speed", "7"}}));
    EXPECT_EQ(std::as_const(*t).at("2").size(), 1u);
    // Lookups by id do not follow the written id cell.
    row["id"] = "9";
    EXPECT_EQ(t->GetLineFromKey("1"), &row);
    EXPECT_EQ(t->GetLineFromKey("9"), nullptr);
}

// An empty cell and an unknown column must look the same through contains, find and at, as if the
// key had never been put into a map.
TEST(TableStorage, MissingKeysAndEmptyCellsReadAsAbsent) {
    auto t = DataTable::Analysis(kText);
    const SingleData& row = std::as_const(*t).at("2");
    EXPECT_FALSE(row.contains("name"));
    EXPECT_FALSE(row.contains("nope"));
    EXPECT_EQ(row.count("id"), 1u);
    EXPECT_EQ(row.find("name"), row.end());
    EXPECT_EQ(row.find("nope"), row.end());
    EXPECT_THROW(row.at("name"), std::out_of_range);
    EXPECT_THROW(row.at("nope"), std::out_of_range);
    EXPECT_THROW(std::as_const(*t).at("nope"), std::out_of_range);
    EXPECT_FALSE(t->contains("nope"));
    EXPECT_EQ(t->find("nope"), t->end());
    EXPECT_EQ(std::as_const(*t).find("3")->second.at("name"), "C");
    // A key that is only a prefix or a longer form of a column is no column.
    EXPECT_FALSE(row.contains("i"));
    EXPECT_FALSE(row.contains("idx"));
    // A row made on its own belongs to no table, so its lookups and iteration must work without a
    // cell buffer or columns.
    SingleData bare;
    EXPECT_TRUE(bare.empty());
    EXPECT_EQ(bare.begin(), bare.end());
    EXPECT_FALSE(std::as_const(bare).contains("id"));
}

// The later column wins only where it has text: A and B give B, A and an empty cell give A, an
// empty cell and B give B. The size is 2 because both v columns count as one cell beside the id.
TEST(TableStorage, RepeatedColumnKeysShareOneCellTakingTheLaterOne) {
    auto t = DataTable::Analysis("id\tv\tv\r\n1\tA\tB\r\n2\tA\t\r\n3\t\tB\r\n");
    EXPECT_EQ(std::as_const(*t).at("1").at("v"), "B");
    EXPECT_EQ(std::as_const(*t).at("2").at("v"), "A");
    EXPECT_EQ(std::as_const(*t).at("3").at("v"), "B");
    EXPECT_EQ(std::as_const(*t).at("1").size(), 2u);
}

TEST(TableStorage, RemovedRowsLeaveNoTraceInLookupsOrIteration) {
    std::string text = "id\tv\r\n";
    for (int i = 0; i < 200; ++i) text += std::to_string(i) + "\tx" + std::to_string(i) + "\r\n";
    auto t = DataTable::Analysis(text);
    // Taken before the removals so that the address can be compared afterwards; 151 is odd and
    // therefore not among the removed ids.
    SingleData* kept = t->GetLineFromKey("151");
    // Removes the 100 even ids. The size, the id list, the iteration and the lookup must then all
    // agree on the odd ones.
    for (int i = 0; i < 200; i += 2) t->RemoveData(std::to_string(i));
    EXPECT_EQ(t->size(), 100u);
    EXPECT_EQ(t->TableIDs.size(), 100u);
    size_t seen = 0;
    for (const auto& [id, row] : *t) {
        EXPECT_EQ(std::stoi(id) % 2, 1) << id;
        EXPECT_EQ(std::as_const(row).at("v"), "x" + id);
        ++seen;
    }
    EXPECT_EQ(seen, 100u);
    // Other rows keep their addresses; removed ids can come back.
    EXPECT_EQ(t->GetLineFromKey("151"), kept);
    EXPECT_EQ(t->GetLineFromKey("150"), nullptr);
    // AddData finds the key in the row's id cell. The row is a local that ends with each pass, so
    // the table needs a row of its own, whose data pointer is checked at the end.
    for (int i = 0; i < 200; i += 2) {
        SingleData row;
        row["id"] = std::to_string(i);
        t->AddData(row);
    }
    EXPECT_EQ(t->size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(t->contains(std::to_string(i))) << i;
    EXPECT_EQ(t->GetLineFromKey("0")->data, t.get());
}

TEST(TableStorage, AReloadedTableIsNewWhileOldRowsAndCopiesStayReadable) {
    TextResources res;
    res.texts["T"] = "id\tv\r\n1\told\r\n";
    std::shared_ptr<DataTable> first = DataManager::GetData("T");
    SingleData copy = first->at("1");
    // Without this the next GetData could answer with the table already loaded, and the changed
    // text would not be read.
    DataManager::CleanCache();
    res.texts["T"] = "id\tv\r\n1\tnew\r\n2\tmore\r\n";
    std::shared_ptr<DataTable> second = DataManager::GetData("T");
    // The first table is still held here, so the two addresses cannot be equal by reuse of freed
    // memory.
    ASSERT_NE(first, second);
    EXPECT_EQ(std::as_const(*first).at("1").at("v"), "old");
    EXPECT_EQ(std::as_const(copy).at("v"), "old");
    EXPECT_EQ(std::as_const(*second).at("1").at("v"), "new");
    EXPECT_EQ(second->at("2").GetString("v"), "more");
    // After this the copy is the only thing left from the first load, and it must still give the
    // old text.
    first.reset();
    EXPECT_EQ(std::as_const(copy).at("v"), "old");
    EXPECT_EQ(second->at("1").data, second.get());
}

TEST(TableStorage, SerializeReadsRowsOfBothKinds) {
    auto t = DataTable::Analysis(kText);
    // Row 3 now has a written cell while rows 1 and 2 are still as read from the text; the row
    // added below never came from the text at all. One pass must write them alike.
    t->at("3")["name"] = "D";
    SingleData added;
    added["id"] = "4";
    // This equals the column default, so the cell is written empty and row 4 ends up as "4\t\t".
    added["speed"] = "3";
    t->AddData(added);
    EXPECT_EQ(DataTable::Serialize(*t),
              "id\tname\tspeed\r\ntype\r\nnote\r\ndefault\t\t3\r\n1\tA\t5\r\n2\t\t\r\n3\tD\t7\r\n4\t\t\r\n");
}

TEST(TableStorage, IterationGivesIdsAndRowsInFileOrderAndAllowsWrites) {
    auto t = DataTable::Analysis(kText);
    std::vector<std::string> ids;
    // The walk writes to the rows it visits, so adding a cell must not disturb the iterator or the
    // order of the ids.
    for (auto& [id, row] : *t) {
        ids.push_back(id);
        row["seen"] = id;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
    DataTable::iterator it = t->begin();
    it = t->find("3");
    EXPECT_EQ(it->first, "3");
    EXPECT_EQ(&it->second, t->GetLineFromKey("3"));
    EXPECT_EQ(std::as_const(it->second).at("seen"), "3");
    DataTable::const_iterator constIt = it;
    // Row 3 is the last one, so a single step from it has to reach the end; the iterator was
    // converted from a mutable one.
    EXPECT_EQ(++constIt, std::as_const(*t).end());
}
