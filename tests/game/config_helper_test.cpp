// Game tables from small fixture texts, the constants and texts derived from
// them, the records' derived values, and the shipped tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/UpwardFakes.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "game/CommonDefinde.h"
#include "game/ConfigHelper.h"
#include "game/GameEnums.h"
#include "game/MailData.h"
#include "game/RelicData.h"
#include "game/TaskData.h"

namespace {

const char* c_constant =
    "note,note\ntype,type\nid,param\n"
    "2,500\n3,100\n4,900\n5,5\n6,0.15\n7,0.3\n9,2\n10,4\n11,8\n12,16\n13,1\n14,2\n15,5\n16,10.9\n";
// The id carries meaning: the thousands digit is the rarity and the hundreds digit the type, so
// 4601 is rarity 4, type 6.
const char* c_gemInfo =
    "a\nb\nid,name,age,mask,size,belonging,source,des\n"
    "2101,碗,宋代,,12,本馆,传世,青釉\n"
    "5301,鼎,商代,青铜,133,本馆,出土,大\n"
    "4601,杯,明代,犀角,9,本馆,传世,精\n";
// The row id is a rarity and the columns lv1 to lv5 give the fame at one to five stars.
const char* c_gemQuality =
    "a\nb\nid,lv1,lv2,lv3,lv4,lv5\n2,1,2,4,8,16\n3,3,6,12,24,48\n4,10,20,40,80,160\n5,30,60,120,240,480\n";
const char* c_language =
    "a\nb\nid,text\n1,登录游戏\n101,%s 级\n207,收集进度 %s/%s\n30001,感谢信\n40001,请收下礼物\n";
const char* c_mailInfo = "a\nb\nid,mail_type,mail_title,mail_content\n1,1,30001,40001\n";
const char* c_task = "a\nb\nid,des,type,progress,button_des,gold,minuscd\n1,1,1,1,13,200,0\n101,4,3,20,11,0,600\n";
// A table with headers and no rows, which is valid and loads as empty.
const char* c_empty = "a\nb\nid\n";

// Serves texts by logical name as the resource provider while it lives.
struct Tables {
    // Looked up at each request, so a text changed after construction is served on the next Init.
    std::map<std::string, std::string> texts;
    // Records every name requested, in order, including those that have no text.
    std::vector<std::string> asked;
    explicit Tables(std::map<std::string, std::string> t) : texts(std::move(t)) {
        // The callback holds this object's address, so a Tables must stay where it was built for
        // as long as it serves texts.
        m_provider.LoadTextFn = [this](const std::string& name) -> std::optional<std::string> {
            asked.push_back(name);
            auto it = texts.find(name);
            if (it == texts.end()) return std::nullopt;
            return it->second;
        };
    }

private:
    testsupport::FakeResourceProvider m_provider;
};

// Returns a new map on each call, so a test can change or erase a table without touching the
// others.
std::map<std::string, std::string> Fixture() {
    return {{"constant", c_constant}, {"gem_info", c_gemInfo}, {"gem_quality", c_gemQuality},
            {"hall_appearance", c_empty}, {"language", c_language}, {"level", c_empty},
            {"mail_info", c_mailInfo}, {"task", c_task}};
}

// Creating the component loads nothing yet. Tests either call RegisterGameTables and Init
// themselves or run a frame so that it starts.
ConfigHelper* NewHelper() {
    return engine::GameObject::Create("ConfigHelper")->AddComponent<ConfigHelper>();
}

// Gives the refusal reason, or an empty text if the table was accepted. An accepted table
// therefore fails the prefix check of the caller.
std::string FillError(const std::string& text) {
    try {
        ConfigHelper::Fill<gem_quality>(text);
    } catch (const ConfigTableError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ConfigHelper, FillReadsRowsByColumnName) {
    // Columns in another order, an unnamed column, an unknown column, a short
    // line, a one-cell line, CRLF line ends and a final line break.
    const auto rows = ConfigHelper::Fill<gem_info>(
        "x\r\ny\r\ndes,,id,name,extra\r\n"
        "古,ignored,2101,碗,1\r\n"
        "lonely\r\n"
        ",,3301\r\n"
        "\r\n");
    // Only 2101 and 3301 count: the one-cell line and the blank line are skipped without an error.
    ASSERT_EQ(rows.size(), 2u);
    const gem_info& bowl = *rows.at(2101);
    EXPECT_EQ(bowl.id, 2101);
    EXPECT_EQ(bowl.name, "碗");
    EXPECT_EQ(bowl.des, "古");
    // The header has no age column, so the field keeps its default.
    EXPECT_EQ(bowl.age, "");
    // An empty text cell reads as "0"; a cell past the line's end keeps the default.
    const gem_info& bronze = *rows.at(3301);
    EXPECT_EQ(bronze.des, "0");
    // The line for 3301 ends at the id, before the name column, so name is never assigned.
    EXPECT_EQ(bronze.name, "");

    const auto quality = ConfigHelper::Fill<gem_quality>("a\nb\nid,lv1,lv2\n2,,7\n");
    // An empty cell in a number column reads as 0 and is not refused as malformed.
    EXPECT_EQ(quality.at(2)->lv1, 0);
    EXPECT_EQ(quality.at(2)->lv2, 7);

    const auto constants = ConfigHelper::Fill<constant>("a\nb\nid,param\n6,0.15\n7,-2\n");
    EXPECT_FLOAT_EQ(constants.at(6)->param, 0.15f);
    EXPECT_FLOAT_EQ(constants.at(7)->param, -2.f);
}

TEST(ConfigHelper, MalformedTablesAreRefusedWithTheirReason) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a\nb", "fewer than three lines"},
        {"a\nb\nid,lv1,lv1\n", "column ->lv1<- named twice"},
        {"a\nb\nid,lv1\n2,1\n2,3\n", "line 5: id 2 repeated"},
        {"a\nb\nid,lv1\n2,x\n", "line 4: column lv1: not an integer: ->x<-"},
        {"a\nb\nid,lv1\n2,1.5\n", "line 4: column lv1: not an integer"},
        {"a\nb\nid,lv1\n2,99999999999\n", "line 4: column lv1: integer out of the 32-bit range"},
        {"a\nb\nid,lv1\nabc,1\n", "line 4: column id: not an integer"},
    };
    for (const auto& [text, reason] : cases) EXPECT_EQ(FillError(text).rfind(reason, 0), 0u) << FillError(text);
}

TEST(ConfigHelper, InitLoadsTheGameTablesInOrder) {
    Tables tables(Fixture());
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    EXPECT_EQ(helper->TableNames(), (std::vector<std::string>{"constant", "gem_info", "gem_quality", "hall_appearance",
                                                              "language", "level", "mail_info", "task"}));
    helper->Init();
    // Each table is requested once, in the order of registration.
    EXPECT_EQ(tables.asked, helper->TableNames());
    ASSERT_NE(ConfigHelper::Get<gem_info>(5301), nullptr);
    EXPECT_EQ(ConfigHelper::Get<gem_info>(5301)->name, "鼎");
    EXPECT_EQ(ConfigHelper::Get<gem_info>(9999), nullptr);
    EXPECT_EQ(ConfigHelper::GetAll<gem_quality>()->size(), 4u);
    // A loaded table without rows gives an empty map; a null pointer means that the table wasn't
    // loaded.
    EXPECT_TRUE(ConfigHelper::GetAll<level>()->empty());

    // Re-registering moves a table to the end of the order.
    helper->AddConfig<constant>("constant");
    EXPECT_EQ(helper->TableNames().back(), "constant");
    // Still eight names, so registering again moves the entry instead of adding a second one.
    EXPECT_EQ(helper->TableNames().size(), 8u);
}

TEST(ConfigHelper, StartLoadsTheTablesAndASecondHelperGoes) {
    Tables tables(Fixture());
    ConfigHelper* helper = NewHelper();
    engine::GameObject::Create("ConfigHelper2")->AddComponent<ConfigHelper>();
    // Neither RegisterGameTables nor Init is called here: starting in this frame has to do both.
    // The second helper's object is removed and the first stays the instance.
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(ConfigHelper::Instance(), helper);
    EXPECT_EQ(engine::GameObject::Find("ConfigHelper2"), nullptr);
    EXPECT_NE(ConfigHelper::Get<task>(101), nullptr);
}

TEST(ConfigHelper, AMalformedTableStopsTheLoadingAndKeepsTheEarlierTables) {
    auto texts = Fixture();
    texts["gem_quality"] = "a\nb\nid,lv1\n2,1\n2,2\n";
    Tables tables(texts);
    testsupport::LogCapture log;
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    // A malformed table is logged and ends the loading, but Init returns normally.
    helper->Init();
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "game table gem_quality refused: line 5: id 2 repeated");
    EXPECT_NE(ConfigHelper::Get<gem_info>(2101), nullptr);
    EXPECT_EQ(ConfigHelper::GetAll<gem_quality>(), nullptr);
    EXPECT_EQ(ConfigHelper::GetAll<task>(), nullptr);
    // No table after the refused one is even requested.
    EXPECT_EQ(tables.asked.back(), "gem_quality");
}

TEST(ConfigHelper, AMissingTableTextIsAnError) {
    auto texts = Fixture();
    texts.erase("level");
    Tables tables(texts);
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    // A text that can't be found throws out of Init, unlike a malformed one. The tables before it,
    // such as language, stay loaded.
    EXPECT_THROW(helper->Init(), ConfigTableError);
    EXPECT_NE(ConfigHelper::GetAll<language>(), nullptr);
}

TEST(ConfigHelper, NothingAnswersWithoutAHelper) {
    EXPECT_EQ(ConfigHelper::Instance(), nullptr);
    // The static lookups answer null when there is no instance, so callers can ask before a helper
    // exists.
    EXPECT_EQ(ConfigHelper::Get<gem_info>(2101), nullptr);
    EXPECT_EQ(ConfigHelper::GetAll<gem_info>(), nullptr);
}

TEST(GameConfigs, RelicRarityTypeAndLooks) {
    gem_info golden;
    golden.id = 5301;
    // 5301 / 1000 gives rarity 5, and its hundreds digit gives type 3.
    EXPECT_EQ(golden.Rare(), 5);
    EXPECT_EQ(golden.Type(), 3);
    EXPECT_EQ(golden.RareFramePath(), "frame_golden");
    EXPECT_EQ(golden.RareBgPath(), "check_box");
    EXPECT_EQ(golden.RareSliderPath()[1], "slider_knot_middle");
    EXPECT_EQ(golden.RareColor(), (engine::Color{1.f, 235 / 255.f, 165 / 255.f, 1}));
    EXPECT_EQ(golden.RareDarkColor(), (engine::Color{138 / 255.f, 132 / 255.f, 78 / 255.f, 1}));
    EXPECT_EQ(golden.ImgPath(), "5301");
    gem_info green;
    green.id = 2101;
    EXPECT_EQ(green.RareFramePath(), "frame_green");
    gem_info small;
    // Below 1000 the rarity is 0, which has no entry among the looks, so the colour and the frame
    // path throw.
    small.id = 999;
    EXPECT_EQ(small.Rare(), 0);
    EXPECT_THROW(small.RareColor(), std::out_of_range);
    EXPECT_THROW(small.RareFramePath(), std::out_of_range);
}

TEST(GameConfigs, ContentFormatTurnsMarkersIntoPlaceholders) {
    // Markers are numbered from the left and every space is dropped, also in plain English text. A
    // percent sign without an s stays as it is and isn't counted.
    const std::vector<std::tuple<std::string, std::string, int>> cases{
        {"获得 %s 金币", "获得{0}金币", 1},
        {"%s / %s", "{0}/{1}", 2},
        {"%s%s", "{0}{1}", 2},
        {"Not enough gold", "Notenoughgold", 0},
        {"%s", "{0}", 1},
        {"100%", "100%", 0},
    };
    for (const auto& [text, format, count] : cases) {
        language row;
        row.text = text;
        EXPECT_EQ(row.ContentFormat(), format) << text;
        EXPECT_EQ(row.ParamCount(), count) << text;
    }
}

TEST(GameConfigs, TaskKindByIdAndOverflowFameByRarity) {
    task daily;
    // The boundary lies between these two ids: 100 is still daily and 101 is the first major one.
    daily.id = 100;
    task major;
    major.id = 101;
    EXPECT_FALSE(daily.Ismajor());
    EXPECT_TRUE(major.Ismajor());

    // Overflow fame is read from the constants, so unlike the task kind it needs loaded tables.
    Tables tables(Fixture());
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    helper->Init();
    // Rarities 2 to 5 take constant rows 13 to 16, where 10.9 is cut to 10. Rarities outside that
    // range give 0.
    const std::vector<std::pair<int, int>> fame{{1, 0}, {2, 1}, {3, 2}, {4, 5}, {5, 10}, {6, 0}};
    for (const auto& [id, expected] : fame) {
        gem_quality row;
        row.id = id;
        EXPECT_EQ(row.OverflowFame(), expected) << id;
    }
}

TEST(CommonDefinde, ConstantsAndTextsComeFromTheTables) {
    Tables tables(Fixture());
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    helper->Init();
    EXPECT_EQ(CommonDefinde::FisrtDungeonGold(), 500);
    EXPECT_EQ(CommonDefinde::SingleExcavateCost(), 100);
    EXPECT_EQ(CommonDefinde::MultipleExcavateCost(), 900);
    EXPECT_EQ(CommonDefinde::BasicGoldenCount(), 5);
    // Rates are stored as fractions and returned as whole percentages: 0.15 becomes 15.
    EXPECT_EQ(CommonDefinde::CommonPurpleRate(), 15);
    EXPECT_EQ(CommonDefinde::CommonBlueRate(), 30);
    // No constant row holds 50; it is what 100 leaves after 15, 30 and the 5 of the golden count.
    EXPECT_EQ(CommonDefinde::CommonGreenRate(), 50);
    // Keyed by the current star, from constant rows 9 to 12. Five stars has no entry.
    EXPECT_EQ(CommonDefinde::RelicPromoteCost(), (std::map<int32_t, int32_t>{{1, 2}, {2, 4}, {3, 8}, {4, 16}}));
    EXPECT_EQ(CommonDefinde::GoldenOverflowFame1(), 10);  // 10.9 truncated
    EXPECT_EQ(CommonDefinde::Language().size(), 5u);
    EXPECT_EQ(CommonDefinde::LanguageText(101), "{0}级");
    EXPECT_EQ(CommonDefinde::LanguageText(207), "收集进度{0}/{1}");
    // An unknown text id throws, so a wrong id can't pass as an empty text.
    EXPECT_THROW(CommonDefinde::LanguageText(9), std::out_of_range);
}

// These members need no tables; no helper is created in this test.
TEST(CommonDefinde, FixedMembers) {
    EXPECT_STREQ(CommonDefinde::RelicDescriptionSign, "※");
    EXPECT_STREQ(CommonDefinde::RelicDescriptionHead, "※ 现藏");
    EXPECT_EQ(CommonDefinde::OneDaySeconds, 86400);
    EXPECT_EQ(CommonDefinde::TwelveHours, 43200);
    EXPECT_EQ(CommonDefinde::TextGreen, (engine::Color{112 / 255.f, 139 / 255.f, 84 / 255.f, 1}));
    EXPECT_EQ(CommonDefinde::TextRed, (engine::Color{167 / 255.f, 61 / 255.f, 69 / 255.f, 1}));
    EXPECT_EQ(CommonDefinde::RelicRareName, (std::array<std::string, 4>{"良品", "精品", "珍品", "极品"}));
    // The lists indexed by rarity start at rarity 2, so index 2 is purple, rarity 4. The star
    // masks start at one star, so index 4 is five stars.
    EXPECT_EQ(CommonDefinde::RelicRareBgImg.at(2), "check_purple_box");
    EXPECT_EQ(CommonDefinde::RelicStarMaskImg.at(4), "maskstar5");
    EXPECT_EQ(CommonDefinde::RelicPillarImg.at(0), "zt_1");
    EXPECT_EQ(CommonDefinde::RelicStandImg.at(3), "zz_4");
    EXPECT_EQ(CommonDefinde::RelicRareAmountFrameImg.at(2).at(2), "slider_knot_purple_right");
    EXPECT_EQ(CommonDefinde::RelicRareGlowColor.at(2), (engine::Color{197 / 255.f, 25 / 255.f, 229 / 255.f, 1}));
    EXPECT_EQ(CommonDefinde::RelicRareParticleScale.at(3), (std::array<float, 4>{1.5f, 2.4f, 0.3f, 0.6f}));
    EXPECT_THROW(CommonDefinde::RelicRareName.at(4), std::out_of_range);
}

TEST(CommonDefinde, UseBeforeTheTablesOrWithoutARowFailsUntilReloaded) {
    // No helper exists yet, so there are no tables to take the constant from.
    EXPECT_THROW(CommonDefinde::SingleExcavateCost(), CommonDefindeError);
    auto texts = Fixture();
    texts["constant"] = "a\nb\nid,param\n2,500\n3,100\n";
    Tables tables(texts);
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    helper->Init();
    try {
        // Even the texts fail, though the language table is loaded: constants and texts are filled
        // together, and the first missing row, 4, stops the whole fill.
        CommonDefinde::Language();
        FAIL() << "no error";
    } catch (const CommonDefindeError& e) {
        EXPECT_STREQ(e.what(), "CommonDefinde: the table \"constant\" has no row 4");
    }
    // Row 2 is present in the short table, yet its constant is refused too, so a partly filled set
    // is never used.
    EXPECT_THROW(CommonDefinde::FisrtDungeonGold(), CommonDefindeError);

    tables.texts["constant"] = c_constant;
    // Loading again clears the failure, and the next use reads the new rows.
    helper->Init();
    EXPECT_EQ(CommonDefinde::FisrtDungeonGold(), 500);
}

TEST(RelicData, FamePromotionAndLooks) {
    Tables tables(Fixture());
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    helper->Init();

    RelicData purple;
    purple.cfgId = 4601;
    purple.star = 5;
    purple.amount = 3;
    purple.Init();
    ASSERT_NE(purple.cfg, nullptr);
    EXPECT_EQ(purple.quality_cfg->id, 4);
    EXPECT_EQ(purple.GetRelicType(), 6);
    // Five stars give lv5 of the rarity 4 row, 160, and each of the 3 surplus pieces adds the
    // overflow fame of 5, making 175.
    EXPECT_EQ(purple.GetRelicFame(), 160 + 3 * 5);
    EXPECT_EQ(purple.GetRelicFame(2, 0), 20);
    // Below five stars surplus pieces add nothing, so the 7 is ignored and lv1 alone counts.
    EXPECT_EQ(purple.GetRelicFame(1, 7), 10);
    EXPECT_EQ(purple.GetRelicFame(5, 1), 165);
    EXPECT_FALSE(purple.GetPromoteFlag());
    // Five stars is the top, so there is nothing to pay and the promotion flag stays off.
    EXPECT_EQ(purple.GetPromoteCost(5), 0);
    EXPECT_EQ(purple.GetStarMask(5), "maskstar5");

    // Fame of many surplus pieces does not wrap.
    EXPECT_EQ(purple.GetRelicFame(5, 1000000000), 160 + 5000000000LL);

    RelicData green;
    green.cfgId = 2101;
    green.star = 1;
    green.amount = 1;
    // Init was not called on this relic; the getter finds the row from cfgId by itself.
    EXPECT_EQ(green.GetRelicCfg()->name, "碗");
    EXPECT_FALSE(green.GetPromoteFlag());
    // One star costs 2 pieces, so an amount of 1 was too few and 2 is just enough.
    green.amount = 2;
    EXPECT_TRUE(green.GetPromoteFlag());
    EXPECT_EQ(green.GetPromoteCost(4), 16);
    // Stars outside 1 to 5 throw, unlike five stars, which costs 0.
    EXPECT_THROW(green.GetPromoteCost(6), std::out_of_range);
    EXPECT_THROW(green.GetPromoteCost(0), std::out_of_range);

    RelicData unknown;
    unknown.cfgId = 7777;
    // An unknown id is accepted by Init and leaves cfg null. The type then reads 0, but the fame
    // can't be computed and throws.
    unknown.Init();
    EXPECT_EQ(unknown.cfg, nullptr);
    EXPECT_EQ(unknown.GetRelicType(), 0);
    EXPECT_THROW(unknown.GetRelicFame(), std::runtime_error);
}

TEST(TaskData, RowTypeAndCellData) {
    Tables tables(Fixture());
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    helper->Init();
    TaskData data;
    data.cfgId = 101;
    EXPECT_EQ(data.GetTaskType(), static_cast<int>(TaskType::en_Excavate));
    EXPECT_TRUE(data.GetTaskCfg()->Ismajor());
    auto cell = data.CreateTaskCellData();
    ASSERT_EQ(cell.count("TaskObj"), 1u);
    // The cell holds the address of the TaskData and not a copy, so the data must outlive the
    // cell.
    EXPECT_EQ(std::any_cast<TaskData*>(cell["TaskObj"]), &data);
    TaskData missing;
    missing.cfgId = 55;
    // An id without a row gives type 0 and no error.
    EXPECT_EQ(missing.GetTaskType(), 0);
}

TEST(MailData, TextsAndAttachments) {
    Tables tables(Fixture());
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    helper->Init();
    MailData mail;
    mail.id = 3;
    // Selects mail_info row 1, whose title 30001 and content 40001 are in turn ids in the language
    // table.
    mail.conten = 1;
    EXPECT_EQ(mail.Title(), "感谢信");
    EXPECT_EQ(mail.Content(), "请收下礼物");
    EXPECT_TRUE(mail.Attachment().empty());

    MailData gift;
    gift.attachment = R"([{"cfgId":1,"amount":500},{"cfgId":5301,"amount":1}])";
    EXPECT_EQ(gift.Attachment(), (std::vector<AttachmentData>{{1, 500}, {5301, 1}}));

    testsupport::LogCapture log;
    MailData broken;
    broken.id = 8;
    broken.attachment = R"([{"cfgId":"x"}])";
    // One bad field drops the whole list and logs the mail id with the path of the field; nothing
    // is thrown.
    EXPECT_TRUE(broken.Attachment().empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("mail 8: attachments dropped: field attachment[0].cfgId"), std::string::npos);

    MailData orphan;
    orphan.conten = 42;
    // Without a mail_info row there is no title to fall back on, so this throws.
    EXPECT_THROW(orphan.Title(), std::runtime_error);
}

TEST(GameTables, ShippedTablesLoadAndCoverTheTextsTheGameUses) {
    const std::filesystem::path folder = testsupport::SourcePath("res/Tables");
    // Held in an optional so that the provider can be removed before the checks, while the helper
    // lives on.
    std::optional<testsupport::FakeResourceProvider> tables;
    tables.emplace();
    tables->LoadTextFn = [folder](const std::string& name) -> std::optional<std::string> {
        // Binary mode passes the line ends on unchanged, so the parser sees the bytes as they are
        // in the file.
        std::ifstream in(folder / (name + ".csv"), std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    testsupport::LogCapture log;
    ConfigHelper* helper = NewHelper();
    helper->RegisterGameTables();
    helper->Init();
    // From here on no text can be read, so the checks below rest on what Init has loaded.
    tables.reset();
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(CommonDefinde::CommonGreenRate(), 50);
    for (int rare = 2; rare <= 5; ++rare) EXPECT_NE(ConfigHelper::Get<gem_quality>(rare), nullptr);
    for (const auto& [id, row] : *ConfigHelper::GetAll<gem_info>()) {
        // Throws for a rarity without a colour, so this checks the thousands digit of every
        // shipped id.
        EXPECT_NO_THROW(row->RareColor()) << id;
        EXPECT_GE(row->Type(), 1) << id;
        EXPECT_LE(row->Type(), 6) << id;
    }
    for (const auto& [id, row] : *ConfigHelper::GetAll<level>()) {
        // Rows refer to other tables by id, and a broken reference would otherwise show only when
        // that row is used.
        EXPECT_NO_THROW(CommonDefinde::LanguageText(row->title)) << id;
        EXPECT_NE(ConfigHelper::Get<hall_appearance>(row->appearance), nullptr) << id;
    }
    for (const auto& [id, row] : *ConfigHelper::GetAll<task>()) {
        EXPECT_NO_THROW(CommonDefinde::LanguageText(row->des)) << id;
        EXPECT_NO_THROW(CommonDefinde::LanguageText(row->button_des)) << id;
    }
    // A selection of text ids from the different number groups, not the full list.
    const std::vector<int> used{1, 17, 101, 114, 201, 208, 301, 307, 401, 420, 501, 503, 901, 910, 20011, 20013,
                                30001, 40001};
    for (int id : used) EXPECT_NO_THROW(CommonDefinde::LanguageText(id)) << id;
    MailData mail;
    mail.conten = 1;
    EXPECT_FALSE(mail.Title().empty());
}
