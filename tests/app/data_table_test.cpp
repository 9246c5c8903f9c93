// Reading and writing the tab-separated table text.
#include <gtest/gtest.h>

#include "TextResources.h"
#include "app/DataTable.h"

namespace {

// Copies the table into plain nested maps that can be compared in one step. Row order and the
// other table fields are lost on the way, so tests that care about them check TableIDs and
// TableKeys separately.
std::map<std::string, std::map<std::string, std::string>> Cells(const DataTable& t) {
    std::map<std::string, std::map<std::string, std::string>> out;
    for (const auto& [id, row] : t) out[id] = std::map<std::string, std::string>(row.begin(), row.end());
    return out;
}

std::string AnalysisError(const std::string& text) {
    return ErrorOf([&] { DataTable::Analysis(text); });
}

}  // namespace

TEST(DataTable, LineEndsAndBlankLinesGiveTheSameTable) {
    // The same two rows with CRLF, LF and CR, with and without a final line end, and with blank
    // lines in mixed styles. Blank lines must not become rows with an empty id.
    const char* texts[] = {
        "id\tname\r\n1\tA\r\n2\tB",
        "id\tname\r\n1\tA\r\n2\tB\r\n",
        "id\tname\n1\tA\n2\tB\n",
        "id\tname\r1\tA\r2\tB\r",
        "id\tname\r\n\r\n1\tA\n\n\r\n2\tB\r\n\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto t = DataTable::Analysis(text);
        EXPECT_EQ(t->TableKeys, (std::vector<std::string>{"id", "name"}));
        EXPECT_EQ(t->TableIDs, (std::vector<std::string>{"1", "2"}));
        // The id is stored as a normal cell of its row as well as being the key of the row.
        EXPECT_EQ(Cells(*t), (decltype(Cells(*t)){{"1", {{"id", "1"}, {"name", "A"}}},
                                                   {"2", {{"id", "2"}, {"name", "B"}}}}));
        EXPECT_EQ(t->at("2").m_SingleDataKey, "2");
        // Each row points at the table that owns it.
        EXPECT_EQ(t->at("2").data, t.get());
    }
    // A header without any rows is a valid table, not an error.
    for (const char* text : {"id\tname", "id\tname\r\n", "id\tname\n\n"}) {
        auto t = DataTable::Analysis(text);
        EXPECT_EQ(t->TableKeys, (std::vector<std::string>{"id", "name"}));
        EXPECT_TRUE(t->empty());
        EXPECT_TRUE(t->TableIDs.empty());
    }
}

TEST(DataTable, CellsAreNotTrimmedAndQuotesKeepTabs) {
    // A byte order mark stays part of the first key, and the trailing space stays part of the
    // second, so lookups need the exact text. Quotes protect a TAB but are kept in the cell.
    auto t = DataTable::Analysis("\xEF\xBB\xBFid\tname \r\n1\t\"a\tb\"\r\n2\ta\"\"\tb\r\n");
    EXPECT_EQ(t->TableKeys, (std::vector<std::string>{"\xEF\xBB\xBFid", "name "}));
    EXPECT_EQ(t->at("1").at("name "), "\"a\tb\"");
    // Two quotes toggle twice: the TAB after them is outside quotes.
    EXPECT_EQ(t->at("2").at("name "), "a\"\"");
}

TEST(DataTable, CellsOfEveryLengthAndPlaceReadWhole) {
    // Ids and cells of 1 to 40 bytes put TABs, quotes and line ends at every
    // offset; the last row has a quoted id and no line end.
    std::string text = "id\ta\tb\r\n";
    std::map<std::string, std::map<std::string, std::string>> expected;
    // The two remainders move the quoted TAB independently of the cell length: n = 7 gives no
    // letters before it and two after it. The line end changes with n as well, LF, CRLF and CR in
    // turn, and the fourth cell has no column and must vanish.
    for (int n = 1; n <= 40; ++n) {
        std::string id = "r" + std::string(static_cast<size_t>(n), 'x');
        std::string a(static_cast<size_t>(n), 'a');
        std::string b = "\"" + std::string(static_cast<size_t>(n % 7), 'q') + "\t" +
                        std::string(static_cast<size_t>(n % 5), 'q') + "\"";
        text += id + "\t" + a + "\t" + b + "\textra" + (n % 3 == 0 ? "\n" : n % 3 == 1 ? "\r\n" : "\r");
        expected[id] = {{"id", id}, {"a", a}, {"b", b}};
    }
    // A TAB inside the quoted id must not end it, and the quotes are part of the key under which
    // the row is found.
    const std::string lastId = "\"quoted\tid\"";
    text += lastId + "\t" + std::string(33, 'z') + "\tlast";
    expected[lastId] = {{"id", lastId}, {"a", std::string(33, 'z')}, {"b", "last"}};

    auto t = DataTable::Analysis(text);
    EXPECT_EQ(Cells(*t), expected);
    // Forty generated rows and the quoted one.
    ASSERT_EQ(t->TableIDs.size(), 41u);
    EXPECT_EQ(t->TableIDs.back(), lastId);
    EXPECT_TRUE(t->contains(lastId));

    const std::string repeated = AnalysisError(text + "\n" + lastId + "\tA\tB");
    // The 28 equals the number of line ends containing a CR before the repeated row: one after the
    // header, 14 rows with CRLF and 13 with a lone CR. Column 0 is the id cell, where a duplicate
    // is detected.
    EXPECT_NE(repeated.find("行:28 列：0 key:->" + lastId + "<- PropertyName：->id<-"), std::string::npos) << repeated;
    EXPECT_NE(repeated.find("an item with the same key has already been added: ->" + lastId + "<-"), std::string::npos)
        << repeated;
}

TEST(DataTable, KeysPairWithCellsByPositionAndExtraCellsAreIgnored) {
    // The empty header cell is dropped from the keys, and the remaining keys are matched by
    // position. The key name is therefore second and takes "A", not "X".
    auto t = DataTable::Analysis("id\t\tname\r\n1\tA\tX\r\n2\t\tY\r\n");
    EXPECT_EQ(t->TableKeys, (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(t->at("1").at("name"), "A");
    // Empty cells are not stored.
    EXPECT_FALSE(t->at("2").contains("name"));
    // Just the id remains: the second cell is empty, and "Y" lies beyond the last key.
    EXPECT_EQ(t->at("2").size(), 1u);
}

TEST(DataTable, HeaderRowsComeInAnyOrderBeforeTheData) {
    // Rows starting with type, default or note are settings as long as no data row has been read.
    // The type cell for w carries all parts at once: type, separators in brackets, enum name after
    // the bar and asset kind after the ampersand.
    auto t = DataTable::Analysis(
        "id\tv\tw\r\n"
        "type\tInt\tIntArray[,;]|Kind&Texture\r\n"
        "default\t5\r\n"
        "note\tspeed\tlist\textra\r\n"
        "1\t\t1,2|3\r\n"
        "note\tB\t\r\n");
    EXPECT_EQ(t->GetDefault("v"), "5");
    // The first cell of a settings row is stored like the others, so the id column reports the
    // row's own word as its default and note.
    EXPECT_EQ(t->GetDefault("id"), "default");
    // The default row ends before this column, which means no default and not an empty one.
    EXPECT_EQ(t->GetDefault("w"), std::nullopt);
    EXPECT_EQ(t->GetNote("id"), "note");
    EXPECT_EQ(t->GetNote("w"), "list");
    EXPECT_EQ(t->GetFieldType("v"), FieldType::Int);
    EXPECT_EQ(t->GetFieldType("w"), FieldType::IntArray);
    EXPECT_EQ(t->GetArraySplitFormat("w"), (std::vector<char>{',', ';'}));
    EXPECT_EQ(t->GetArraySplitFormat("v"), std::vector<char>());
    EXPECT_EQ(t->GetEnumType("w"), "Kind");
    EXPECT_EQ(t->m_fieldAssetTypes.at("w"), DataFieldAssetType::Texture);
    // A typed column without an asset part is recorded as Data.
    EXPECT_EQ(t->m_fieldAssetTypes.at("v"), DataFieldAssetType::Data);
    // The default is not copied into the row; the cell stays absent and the default is found when
    // the value is read.
    EXPECT_FALSE(t->at("1").contains("v"));
    // A "note" line after the first data row is a record.
    EXPECT_EQ(t->TableIDs, (std::vector<std::string>{"1", "note"}));
    EXPECT_EQ(t->at("note").at("v"), "B");
}

TEST(DataTable, ASecondHeaderRowOfTheSameKindReplacesTheFirst) {
    // The later row replaces the earlier one as a whole. Cells are not merged, so the empty cell
    // for a removes the earlier default of 1.
    auto t = DataTable::Analysis("id\ta\tb\r\ndefault\t1\t2\r\ndefault\t\t3\r\n");
    EXPECT_EQ(t->GetDefault("a"), std::nullopt);
    EXPECT_EQ(t->GetDefault("b"), "3");
}

TEST(DataTable, TypeCellGrammar) {
    struct Case {
        const char* cell;
        FieldType type;
        // Absent means the cell had no brackets; an empty list means there were brackets without a
        // usable separator. The two must stay apart for the text to be written back unchanged.
        std::optional<std::vector<char>> separators;
        std::optional<std::string> enumType;
        DataFieldAssetType asset;
    };
    // The bar is split off before the brackets are read. In "IntArray[|]" this leaves "IntArray["
    // with no separators and makes "]" the enum name. A bar with nothing after it gives an empty
    // name, not a missing one, and a second bracket group, bar part or ampersand part is ignored.
    const Case cases[] = {
        {"Float", FieldType::Float, std::nullopt, std::nullopt, DataFieldAssetType::Data},
        {"IntArray[,]", FieldType::IntArray, std::vector<char>{','}, std::nullopt, DataFieldAssetType::Data},
        {"IntArray[]", FieldType::IntArray, std::vector<char>{}, std::nullopt, DataFieldAssetType::Data},
        {"IntArray[,]|", FieldType::IntArray, std::vector<char>{','}, "", DataFieldAssetType::Data},
        {"IntArray[|]", FieldType::IntArray, std::vector<char>{}, "]", DataFieldAssetType::Data},
        {"IntArray[,][;]", FieldType::IntArray, std::vector<char>{','}, std::nullopt, DataFieldAssetType::Data},
        {"Enum|Mode|x", FieldType::Enum, std::nullopt, "Mode", DataFieldAssetType::Data},
        {"String&LocalizedLanguage&x", FieldType::String, std::nullopt, std::nullopt,
         DataFieldAssetType::LocalizedLanguage},
        {"Vector2Array[;]|E&TableKey", FieldType::Vector2Array, std::vector<char>{';'}, "E",
         DataFieldAssetType::TableKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        auto t = DataTable::Analysis(std::string("id\tv\r\ntype\t") + c.cell + "\r\n");
        EXPECT_EQ(t->GetFieldType("v"), c.type);
        // Looks into the map itself, because GetArraySplitFormat answers with an empty list for a
        // column without brackets too.
        EXPECT_EQ(t->m_ArraySplitFormat.contains("v"), c.separators.has_value());
        if (c.separators) {
            EXPECT_EQ(t->m_ArraySplitFormat.at("v"), *c.separators);
        }
        EXPECT_EQ(t->GetEnumType("v"), c.enumType);
        EXPECT_EQ(t->m_fieldAssetTypes.at("v"), c.asset);
    }
}

// The id column is a String without being declared, and so is a column the type row does not
// reach. For the latter no asset kind is recorded, unlike for a typed column.
TEST(DataTable, IdColumnAndUntypedColumnsAreStrings) {
    auto t = DataTable::Analysis("id\ta\tb\r\ntype\tInt\r\n");
    EXPECT_EQ(t->GetFieldType("id"), FieldType::String);
    EXPECT_EQ(t->GetFieldType("a"), FieldType::Int);
    EXPECT_EQ(t->GetFieldType("b"), FieldType::String);
    EXPECT_FALSE(t->m_fieldAssetTypes.contains("b"));
}

TEST(DataTable, AnalysisErrorsNameStageLineColumnRowAndKey) {
    struct Case {
        const char* text;
        const char* head;  // the fixed first line of the message
        // Searched for anywhere in the message, while the head must match from the start.
        const char* cause;
    };
    const Case cases[] = {
        {"id\tname\r\n1\r\n", "DataTable Analysis Error: 错误位置：解析正文 行:1 列：1 key:->1<- PropertyName：->name<-\n",
         "index out of range"},
        {"id\tname\r\n1\tA\r\n\tB\r\n",
         "DataTable Analysis Error: 错误位置：解析正文 行:2 列：0 key:-><- PropertyName：->id<-\n",
         "Add SingleData fail! The dataTable dont have MainKey!"},
        {"id\tname\r\n7\tA\r\n7\tB\r\n",
         "DataTable Analysis Error: 错误位置：解析正文 行:2 列：0 key:->7<- PropertyName：->id<-\n", "->7<-"},
        {"id\tname\r\ntype\tint\r\n", "DataTable Analysis Error: 错误位置：解析类型 行:1 列：1 key:-><- PropertyName：-><-\n",
         "AnalysisFieldType Exception: "},
        {"id\tname\r\ntype\tString&Sprite\r\n",
         "DataTable Analysis Error: 错误位置：解析类型 行:1 列：1 key:-><- PropertyName：-><-\n", "Sprite"},
        {"id\tname\r\ntype\tInt\r\ntype\tFloat\r\n",
         "DataTable Analysis Error: 错误位置：解析类型 行:2 列：1 key:-><- PropertyName：-><-\n",
         "AnalysisFieldType Exception: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message = AnalysisError(c.text);
        EXPECT_TRUE(StartsWith(message, c.head)) << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    }
    // A second type row that types nothing is harmless.
    EXPECT_NO_THROW(DataTable::Analysis("id\tname\r\ntype\tInt\r\ntype\r\n"));
}

TEST(DataTable, SerializeWritesTheFormat) {
    // The settings rows stand in another order than the written one, note before default, and stop
    // early, to show that the writer uses a fixed order of type, note, default and fills the
    // missing cells.
    auto t = DataTable::Analysis(
        "id\tspeed\tlist\tkind\tname\r\n"
        "type\tInt\tIntArray[,]\tEnum|Mode&TableKey\r\n"
        "note\tfast\tints\r\n"
        "default\t3\r\n"
        "2\t3\t1,2|3\tA\tTwo\r\n"
        "1\t4\t\tB\t\r\n");
    // The untyped column name is written as String. The speed 3 of row 2 equals its default and is
    // written empty, while the 4 of row 1 stays. Rows follow the table order, 2 before 1.
    EXPECT_EQ(DataTable::Serialize(*t),
              "id\tspeed\tlist\tkind\tname\r\n"
              "type\tInt\tIntArray[,]\tEnum|Mode&TableKey\tString\r\n"
              "note\tfast\tints\t\t\r\n"
              "default\t3\t\t\t\r\n"
              "2\t\t1,2|3\tA\tTwo\r\n"
              "1\t4\t\tB\t\r\n");

    auto bare = DataTable::Analysis("id\tname\r\n1\tA\r\n");
    // Settings rows without any content shrink to their first word, with no empty cells after it,
    // but they are still written.
    EXPECT_EQ(DataTable::Serialize(*bare), "id\tname\r\ntype\r\nnote\r\ndefault\r\n1\tA\r\n");
}

// Compares settings after a full write and read. The source has its settings rows in another order
// and lacks some notes and defaults, so gaps must survive as gaps and not turn into empty text.
TEST(DataTable, WrittenTextReadsBackTheSameTable) {
    auto t = DataTable::Analysis(
        "id\tspeed\tlist\tkind\r\n"
        "default\t3\r\n"
        "type\tInt\tVector2Array[;]|E\tString&Texture\r\n"
        "note\t\tgo\r\n"
        "a\t3\t1,2;3,4\tk\r\n"
        "b\t5\t\t\r\n");
    auto back = DataTable::Analysis(DataTable::Serialize(*t));
    EXPECT_EQ(back->TableKeys, t->TableKeys);
    EXPECT_EQ(back->TableIDs, t->TableIDs);
    EXPECT_EQ(back->m_tableTypes.at("speed"), FieldType::Int);
    EXPECT_EQ(back->m_tableTypes.at("list"), FieldType::Vector2Array);
    EXPECT_EQ(back->m_ArraySplitFormat, t->m_ArraySplitFormat);
    EXPECT_EQ(back->m_tableEnumTypes, t->m_tableEnumTypes);
    EXPECT_EQ(back->m_fieldAssetTypes, t->m_fieldAssetTypes);
    EXPECT_EQ(back->m_noteValue, t->m_noteValue);
    EXPECT_EQ(back->m_defaultValue, t->m_defaultValue);
    // The cell equal to its default comes back through the default.
    EXPECT_FALSE(back->at("a").contains("speed"));
    EXPECT_EQ(back->at("a").GetInt("speed"), 3);
    EXPECT_EQ(back->at("b").GetInt("speed"), 5);
    EXPECT_EQ(back->at("a").at("list"), "1,2;3,4");
}

TEST(DataTable, EditingOperations) {
    auto t = DataTable::Analysis("id\tv\r\n1\tA\r\n");
    // The id column cannot be typed or given an asset kind. The calls are ignored without an
    // error, and the maps stay empty.
    t->SetFieldType("id", FieldType::Int);
    t->SetAssetTypes("id", DataFieldAssetType::Texture);
    EXPECT_EQ(t->GetFieldType("id"), FieldType::String);
    EXPECT_TRUE(t->m_tableTypes.empty());
    EXPECT_TRUE(t->m_fieldAssetTypes.empty());

    t->SetFieldType("v", FieldType::Enum, "Mode");
    t->SetAssetTypes("v", DataFieldAssetType::ObjectTemplate);
    t->SetDefault("v", "B");
    t->SetNote("v", "the v");

    SingleData replaced;
    replaced["id"] = "1";
    replaced["v"] = "C";
    // The id is taken from the row's own "id" cell. It exists already, so the row is replaced and
    // its place in TableIDs is kept; the next call has a new id and is appended.
    t->SetData(replaced);
    SingleData added;
    added["id"] = "2";
    t->SetData(added);
    EXPECT_EQ(t->TableIDs, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(t->at("1").at("v"), "C");
    // The hand-made row had no key of its own; adding it to the table sets it.
    EXPECT_EQ(t->at("2").m_SingleDataKey, "2");
    // The added row has no v cell, so the value comes from the column default set above.
    EXPECT_EQ(t->at("2").GetString("v"), "B");

    EXPECT_EQ(ErrorOf([&] { t->SetData(SingleData()); }), "Add SingleData fail! The dataTable dont have MainKeyKey!");
    // AddData refuses an id that is present, where SetData would replace the row.
    EXPECT_NE(ErrorOf([&] { t->AddData(replaced); }), "");
    EXPECT_EQ(ErrorOf([&] { t->RemoveData("9"); }), "Add SingleData fail!");
    // None of the three failed calls changed the table.
    EXPECT_EQ(t->size(), 2u);
    t->RemoveData("1");
    EXPECT_EQ(t->TableIDs, (std::vector<std::string>{"2"}));
    // Looking up a removed row this way gives null, not an exception.
    EXPECT_EQ(t->GetLineFromKey("1"), nullptr);

    // The edits appear in the text as if they had been read from a file. Row 2 has no v cell and
    // gets an empty one, not the default B written out.
    EXPECT_EQ(DataTable::Serialize(*t),
              "id\tv\r\n"
              "type\tEnum|Mode&ObjectTemplate\r\n"
              "note\tthe v\r\n"
              "default\tB\r\n"
              "2\t\r\n");

    // A table without header keys has no main key to store a row under, even though the row
    // carries an id. The message differs from the one for a row without an id.
    DataTable keyless;
    SingleData row;
    row["id"] = "1";
    EXPECT_EQ(ErrorOf([&] { keyless.AddData(row); }), "Add SingleData fail! The dataTable dont have MainKey!");
}

TEST(DataTable, AssetKindWithoutTypeIsWrittenAndReadBack) {
    auto t = DataTable::Analysis("id\tpic\r\n1\tsun\r\n");
    // Sets an asset kind on a column that has no declared type.
    t->SetAssetTypes("pic", DataFieldAssetType::Texture);
    std::string text = DataTable::Serialize(*t);
    // The asset kind follows a type name in the cell, so String is written for the untyped column.
    // Without the asset kind the same table would have a bare type row.
    EXPECT_EQ(text, "id\tpic\r\ntype\tString&Texture\r\nnote\r\ndefault\r\n1\tsun\r\n");
    EXPECT_EQ(DataTable::Analysis(text)->m_fieldAssetTypes.at("pic"), DataFieldAssetType::Texture);
}
