// Typed getters of table rows.
#include <gtest/gtest.h>

#include "TextResources.h"
#include "app/DataTable.h"

namespace {

// The name is set by hand because Analysis is given only the text, and the messages expected below
// quote it as ->T<-.
std::shared_ptr<DataTable> Table(const std::string& text) {
    auto t = DataTable::Analysis(text);
    t->m_tableName = "T";
    return t;
}

}  // namespace

// Row 1 leaves its speed cell empty, so GetInt falls back to the 3 of the default line, while row
// 2 keeps its own 7.
TEST(SingleData, MissingCellFallsBackToTheColumnDefault) {
    auto withDefault = Table("id\tspeed\r\ndefault\t3\r\n1\t\r\n2\t7\r\n");
    EXPECT_EQ(withDefault->at("1").GetInt("speed"), 3);
    EXPECT_EQ(withDefault->at("2").GetInt("speed"), 7);

    // Without a default line an empty cell has nothing to fall back on, so the getters throw.
    // GetInt and GetIntArray share one wording, GetString and GetColor another, which is why whole
    // strings are compared.
    auto bare = Table("id\tspeed\r\n1\t\r\n");
    const SingleData& row = bare->at("1");
    EXPECT_EQ(ErrorOf([&] { row.GetInt("speed"); }),
              "Don't Exist Value or DefaultValue TableName is :->T<- key : ->speed<-  singleDataName : ->1<-");
    EXPECT_EQ(ErrorOf([&] { row.GetIntArray("speed"); }),
              "Don't Exist Value or DefaultValue TableName is :->T<- key : ->speed<-  singleDataName : ->1<-");
    EXPECT_EQ(ErrorOf([&] { row.GetString("speed"); }),
              "Don't Exist Value or DefaultValue by ->speed<- TableName is : ->T<- singleDataName : ->1<-");
    // A column the table does not have gives the same message as an empty cell without a default.
    EXPECT_EQ(ErrorOf([&] { row.GetColor("nope"); }),
              "Don't Exist Value or DefaultValue by ->nope<- TableName is : ->T<- singleDataName : ->1<-");
    // The row stays usable.
    EXPECT_EQ(row.GetString("id"), "1");
}

// Only the head of each message is fixed here, because the text of the underlying parse error
// follows it after the line break.
TEST(SingleData, ParseFailuresNameGetterTableKeyRowAndSometimesContent) {
    auto t = Table("id\tv\r\n1\tabc\r\n");
    const SingleData& row = t->at("1");
    struct Case {
        std::function<void()> get;
        const char* head;
    };
    // The heads differ in small ways, such as "key : ->v<-", "key :->v<-" and "key->v<-", and only
    // some show the content. They are literal text, so evening them out would break the match.
    const Case cases[] = {
        {[&] { row.GetInt("v"); },
         "SingleData GetInt Error TableName is :->T<- key : ->v<-  singleDataName : ->1<- content: ->abc<- \n"},
        {[&] { row.GetFloat("v"); }, "SingleData GetFloat Error TableName is :->T<- key :->v<-  singleDataName : ->1<- \n"},
        {[&] { row.GetBool("v"); },
         "SingleData GetBool Error TableName is :->T<- key->v<-  singleDataName : ->1<- content: ->abc<- \n"},
        {[&] { row.GetIntArray("v"); },
         "SingleData GetIntArray Error TableName is :->T<- key : ->v<-  singleDataName : ->1<- content: ->abc<- \n"},
        {[&] { row.GetFloatArray("v"); },
         "SingleData GetFloatArray Error TableName is :->T<- key :->v<-  singleDataName : ->1<- \n"},
        {[&] { row.GetBoolArray("v"); },
         "SingleData GetBoolArray Error TableName is :->T<- key :->v<-  singleDataName : ->1<- \n"},
        {[&] { row.GetVector2("v"); }, "SingleData GetVector2 Error TableName is :->T<- key->v<-  singleDataName : ->1<- \n"},
        {[&] { row.GetVector3Array("v"); },
         "SingleData GetVector3Array Error TableName is :->T<- key->v<-  singleDataName : ->1<- \n"},
        {[&] { row.GetColor("v"); }, "SingleData GetColor Error TableName is :->T<- key->v<-  singleDataName : ->1<- \n"},
        {[&] { row.GetEnum<FieldType>("v"); },
         "SingleData GetEnum Error TableName is :->T<- key->v<-  singleDataName : ->1<- \n"},
    };
    for (const Case& c : cases) {
        std::string message = ErrorOf(c.get);
        EXPECT_TRUE(StartsWith(message, c.head)) << message;
        // A matching head alone would also accept a message that stops there; being strictly
        // longer shows that something was appended.
        EXPECT_GT(message.size(), std::string(c.head).size()) << "the cause follows: " << message;
    }
    // The content part appears only where the getter shows it.
    EXPECT_EQ(ErrorOf([&] { row.GetFloat("v"); }).find("content:"), std::string::npos);
}

TEST(SingleData, TypedGetters) {
    // The type line declares how each column is to be read, including the enum behind "kind" and
    // the nested array behind "grid".
    auto t = Table(
        "id\tname\tnone\tlist\tbools\tpos\tdir\tcol\tkind\tgrid\r\n"
        "type\tString\tStringArray\tStringArray\tBoolArray\tVector2\tVector3\tColor\tEnum|FieldType\tIntArray[,]\r\n"
        "1\tNULL\tNone\ta|b\ttrue|False\t1,2\t1,2,3\t1,0,0\tVector3\t1,2|3\r\n");
    const SingleData& row = t->at("1");
    // The same kind of null word gives different results by getter: NULL in a string column
    // becomes no value, None in a string array becomes an empty list.
    EXPECT_EQ(row.GetString("name"), std::nullopt);
    EXPECT_EQ(row.GetStringArray("none"), std::vector<std::string>{});
    EXPECT_EQ(row.GetStringArray("list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(row.GetBoolArray("bools"), (std::vector<bool>{true, false}));
    EXPECT_EQ(row.GetVector2("pos"), engine::Vector2(1, 2));
    EXPECT_EQ(row.GetVector3("dir"), engine::Vector3(1, 2, 3));
    // The cell holds three components, and the fourth one of the color comes out as 1.
    EXPECT_EQ(row.GetColor("col"), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(row.GetEnum<FieldType>("kind"), FieldType::Vector3);
    // The bar splits the outer level and the comma the inner one, so "1,2|3" gives {1, 2} and {3}.
    EXPECT_EQ(row.GetArray<std::vector<int32_t>>("grid"), (std::vector<std::vector<int32_t>>{{1, 2}, {3}}));
    EXPECT_EQ(row.GetArray("grid").type, (ArrayType{ArrayElementType::Int, 2}));

    // Enum names are matched with their case: "Vector3" was found above, "vector3" throws.
    auto lower = Table("id\tkind\r\n1\tvector3\r\n");
    EXPECT_THROW(lower->at("1").GetEnum<FieldType>("kind"), std::runtime_error);
}

// The words are compared exactly, not without regard to case: "none" is dropped but "None" stays,
// and "nUll" stays although three other spellings of it are dropped.
TEST(SingleData, StringFilterDropsNullWords) {
    for (const char* word : {"Null", "null", "NULL", "nu11", "none", "nil", ""})
        EXPECT_EQ(SingleData::StringFilter(word), std::nullopt) << word;
    EXPECT_EQ(SingleData::StringFilter(std::nullopt), std::nullopt);
    for (const char* word : {"None", "nUll", "x"}) EXPECT_EQ(SingleData::StringFilter(word), word);
}
