// Request texts and reply decoding of the game messages, from frames and JSON
// written by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "game/JsonFields.h"
#include "game/NetworkHelper.h"
#include "game/ProtocolRegister.h"
#include "game/Protocols.h"
#include "game/Reader.h"
#include "game/Writer.h"

namespace {

// A zero-key push frame: one leading byte, then the id and the parameters as
// 0x0F-marked texts (no parameter element when `params` is null).
void Load(Reader& reader, const std::string& id, const char* params) {
    std::vector<std::uint8_t> frame{0x00, 0x0F};
    frame.insert(frame.end(), id.begin(), id.end());
    if (params) {
        frame.push_back(0x0F);
        frame.insert(frame.end(), params, params + std::strlen(params));
    }
    NetworkHelper::SECRET = {};
    reader.SetBuffer(frame);
}

template <class T>
std::unique_ptr<T> Decoded(const std::string& id, const char* params) {
    Reader reader;
    Load(reader, id, params);
    auto message = std::make_unique<T>();
    message->Decode(reader);
    return message;
}

std::string DecodeError(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProtocolDecodeError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Protocols, RequestTexts) {
    LoginProtocol login;
    login.roleId = 42;
    CreateAccountProtocol create;
    create.nickName = "小明";
    ExcavateProtocol excavate;
    excavate.times = 10;
    PromoteRelicProtocol promote;
    promote.relicCfgId = 12;
    TaskLootProtocol taskLoot;
    taskLoot.taskCfgId = 101;
    MailAttachmentLootProtocol mailLoot;
    mailLoot.mailId = MailAttachmentLootProtocol::AllMails;
    MailAttachmentLootProtocol oneMail;
    oneMail.mailId = 9000000000LL;
    GuideUpdateProtocol guide;
    guide.guide = 8;
    GMCommandProtocol gm;
    gm.command = "add gold 100";

    const std::vector<std::pair<std::string, std::string>> cases{
        {login.RequestText(), "_login  42"},
        {create.RequestText(), "cCreateAccount 小明 "},
        {LoadFinishProtocol().RequestText(), "cLoadFinish"},
        {excavate.RequestText(), "cExcavate 10"},
        {promote.RequestText(), "cPromoteRelic 12"},
        {ExtendProtocol().RequestText(), "cExtend"},
        {ExtendImmediatelyProtocol().RequestText(), "cExtendImmediately"},
        {ExtendLootProtocol().RequestText(), "cExtendLoot"},
        {SettleAFKProtocol().RequestText(), "cSettleAFK"},
        {ServerTimestampProtocol().RequestText(), "cRequestServerTimestamp"},
        {TaskDataProtocol().RequestText(), "cRequestTask"},
        {taskLoot.RequestText(), "cTaskLoot 101"},
        {mailLoot.RequestText(), "cMailAttachmentLoot -9"},
        {oneMail.RequestText(), "cMailAttachmentLoot 9000000000"},
        {guide.RequestText(), "cGuideUpdate 8"},
        {RewardAdCompletedProtocol().RequestText(), "cRewardAdCompleted"},
        {gm.RequestText(), "cGMCommand add gold 100"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(Protocols, EncodeWritesTheRequestFrame) {
    NetworkHelper::SECRET = {};
    Writer writer;
    PromoteRelicProtocol promote;
    promote.relicCfgId = 12;
    promote.Encode(writer);
    const std::string text = "cPromoteRelic 12";
    std::vector<std::uint8_t> expected{static_cast<std::uint8_t>(text.size()), 0x00};
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(writer.GetBuffer(), expected);

    // Reply-only classes write nothing.
    Writer untouched;
    GoldUpdateProtocol().Encode(untouched);
    EXPECT_TRUE(untouched.GetBuffer().empty());
}

TEST(Protocols, DecodesEveryReplyAndPush) {
    auto create = Decoded<CreateAccountProtocol>("sCreateAccount",
                                                 R"({"nickName":"\u5c0f\u660e","password":"","result":1})");
    EXPECT_EQ(create->nickName, "小明");
    EXPECT_EQ(create->result, CreateAccountProtocol::en_ExistName);

    EXPECT_EQ(Decoded<ExistUserProtocol>("sExistUser", R"({"nStatus":2})")->nStatus, 2);
    EXPECT_EQ(Decoded<LoadFinishProtocol>("sLoadFinish", R"({"result":1})")->result, 1);

    auto excavate = Decoded<ExcavateProtocol>("sExcavate", R"({"times":10,"relicResult":[2101,5301],"result":0})");
    EXPECT_EQ(excavate->times, 10);
    ASSERT_TRUE(excavate->relicResult);
    EXPECT_EQ(*excavate->relicResult, (std::vector<int32_t>{2101, 5301}));

    auto promote = Decoded<PromoteRelicProtocol>("sPromoteRelic",
                                                 R"({"result":0,"relicData":{"cfgId":4101,"amount":3,"star":2}})");
    ASSERT_TRUE(promote->relicData);
    EXPECT_EQ(promote->relicData->cfgId, 4101);
    EXPECT_EQ(promote->relicData->amount, 3);
    EXPECT_EQ(promote->relicData->star, 2);

    auto extend = Decoded<ExtendProtocol>(
        "sExtend",
        R"({"result":0,"extendFinishTimestamp":4000000000,"extendLootStatus":1,"level":3,"lastLevelGold":5000000000})");
    EXPECT_EQ(extend->extendFinishTimestamp, 4000000000u);
    EXPECT_EQ(extend->extendLootStatus, 1);
    EXPECT_EQ(extend->level, 3);
    EXPECT_EQ(extend->lastLevelGold, 5000000000LL);

    auto immediately = Decoded<ExtendImmediatelyProtocol>(
        "sExtendImmediately", R"({"result":2,"extendFinishTimestamp":100,"extendLootStatus":3})");
    EXPECT_EQ(immediately->result, 2);
    EXPECT_EQ(immediately->extendFinishTimestamp, 100u);
    EXPECT_EQ(immediately->extendLootStatus, 3);

    auto loot = Decoded<ExtendLootProtocol>("sExtendLoot", R"({"result":0,"extendLootStatus":3})");
    EXPECT_EQ(loot->extendLootStatus, 3);

    auto status = Decoded<ExtendLootStatusUpdateProtocol>(
        "sExtendLootStatusUpdate", R"({"extendLootStatus":1,"extendFinishTimestamp":77,"isTaskLoot":true})");
    EXPECT_EQ(status->extendLootStatus, 1);
    EXPECT_EQ(status->extendFinishTimestamp, 77u);
    EXPECT_TRUE(status->isTaskLoot);

    auto settle = Decoded<SettleAFKProtocol>("sSettleAFK",
                                             R"({"result":0,"lastSettleTimestamp":1700000000,"lastLevelGold":12})");
    EXPECT_EQ(settle->lastSettleTimestamp, 1700000000u);
    EXPECT_EQ(settle->lastLevelGold, 12);

    auto stamp = Decoded<ServerTimestampProtocol>("sServerTimestamp", R"({"time":1700000123,"date":1699920000})");
    EXPECT_EQ(stamp->time, 1700000123u);
    EXPECT_EQ(stamp->date, 1699920000u);

    auto gold = Decoded<GoldUpdateProtocol>("sGoldUpdate", R"({"currentGold":9000000000,"variance":-900})");
    EXPECT_EQ(gold->currentGold, 9000000000LL);
    EXPECT_EQ(gold->variance, -900);

    auto exp = Decoded<ExpUpdateProtocol>("sExpUpdate", R"({"currentExp":3000000000,"level":4})");
    EXPECT_EQ(exp->currentExp, 3000000000LL);
    EXPECT_EQ(exp->level, 4);

    auto role = Decoded<RoleDataProtocol>(
        "sRoleData",
        R"({"roleData":{"Name":"abc","Gold":8000000000,"Exp":55,"Level":2,"Guide":9,"LastSettleTimestamp":10,)"
        R"("ExtendFinishTimestamp":20,"ExtendLootStatus":1,"LastLevelGold":30,"DailyAdVideoPlayedTimes":4}})");
    ASSERT_TRUE(role->roleData);
    EXPECT_EQ(role->roleData->Name, "abc");
    EXPECT_EQ(role->roleData->Gold, 8000000000LL);
    EXPECT_EQ(role->roleData->Exp, 55);
    EXPECT_EQ(role->roleData->Level, 2);
    EXPECT_EQ(role->roleData->Guide, 9);
    EXPECT_EQ(role->roleData->LastSettleTimestamp, 10u);
    EXPECT_EQ(role->roleData->ExtendFinishTimestamp, 20u);
    EXPECT_EQ(role->roleData->ExtendLootStatus, 1);
    EXPECT_EQ(role->roleData->LastLevelGold, 30);
    EXPECT_EQ(role->roleData->DailyAdVideoPlayedTimes, 4);

    auto relics = Decoded<RelicDataProtocol>("sRelicData", R"({"relics_json":"[{\"cfgId\":2101,\"amount\":1,\"star\":1}]"})");
    EXPECT_EQ(relics->relics_json, R"([{"cfgId":2101,"amount":1,"star":1}])");

    auto tasks = Decoded<TaskDataProtocol>("sTaskData", R"({"daily_tasks_json":"[]","major_tasks_json":"[1]"})");
    EXPECT_EQ(tasks->daily_tasks_json, "[]");
    EXPECT_EQ(tasks->major_tasks_json, "[1]");

    auto taskLoot = Decoded<TaskLootProtocol>("sTaskLoot", R"({"taskCfgId":3,"result":0,"taskStatus":2})");
    EXPECT_EQ(taskLoot->taskCfgId, 3);
    EXPECT_EQ(taskLoot->taskStatus, 2);

    auto taskUpdate = Decoded<TaskUpdateProtocol>("sTaskUpdate", R"({"taskCfgId":102,"taskStatus":1,"taskProgress":3})");
    EXPECT_EQ(taskUpdate->taskCfgId, 102);
    EXPECT_EQ(taskUpdate->taskStatus, 1);
    EXPECT_EQ(taskUpdate->taskProgress, 3);

    auto mails = Decoded<MailDataProtocol>(
        "sMailData",
        R"({"mailList":[{"id":7000000000,"mail_state":0,"conten":1,"attachment":"[{\"cfgId\":1,\"amount\":500}]",)"
        R"("deadline":4000000000}],"new_state":1})");
    ASSERT_TRUE(mails->mailList);
    ASSERT_EQ(mails->mailList->size(), 1u);
    const MailData& mail = mails->mailList->front();
    EXPECT_EQ(mail.id, 7000000000LL);
    EXPECT_EQ(mail.conten, 1);
    EXPECT_EQ(mail.deadline, 4000000000u);
    EXPECT_EQ(mail.attachment, R"([{"cfgId":1,"amount":500}])");
    EXPECT_EQ(mails->new_state, 1);

    auto mailLoot = Decoded<MailAttachmentLootProtocol>(
        "sMailAttachmentLoot",
        R"({"result":0,"mailId":-9,"attachmentList":[{"cfgId":1,"amount":500},{"cfgId":2101,"amount":2}]})");
    EXPECT_EQ(mailLoot->mailId, -9);
    ASSERT_TRUE(mailLoot->attachmentList);
    EXPECT_EQ(*mailLoot->attachmentList, (std::vector<AttachmentData>{{1, 500}, {2101, 2}}));
}

TEST(Protocols, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    auto excavate = Decoded<ExcavateProtocol>("sExcavate", R"({"times":1,"result":0,"bonus":{"x":[1,2]}})");
    EXPECT_EQ(excavate->times, 1);
    EXPECT_FALSE(excavate->relicResult);
    auto promote = Decoded<PromoteRelicProtocol>("sPromoteRelic", R"({"relicData":null})");
    EXPECT_EQ(promote->result, 0);
    EXPECT_FALSE(promote->relicData);
    EXPECT_EQ(Decoded<GoldUpdateProtocol>("sGoldUpdate", "{}")->currentGold, 0);
}

TEST(Protocols, ParametersThatDoNotFitFailTheDecoding) {
    struct Case {
        const char* params;
        const char* message;
    };
    const std::vector<Case> cases{
        {nullptr, "GoldUpdateProtocol: the frame has no parameters"},
        {R"({"currentGold":1,)", "GoldUpdateProtocol: parameters: not JSON"},
        {"[1,2]", "GoldUpdateProtocol: parameters: not a JSON object"},
        {R"({"currentGold":"12"})", "GoldUpdateProtocol: field currentGold: expected an integer, found string"},
        {R"({"variance":1.5})", "GoldUpdateProtocol: field variance: expected an integer, found number"},
        {R"({"variance":9223372036854775808})", "GoldUpdateProtocol: field variance: expected an integer in range"},
        {R"({"currentGold":null})", "GoldUpdateProtocol: field currentGold: expected an integer, found null"},
    };
    for (const Case& c : cases) {
        GoldUpdateProtocol message;
        message.currentGold = 5;
        Reader reader;
        Load(reader, "sGoldUpdate", c.params);
        const std::string error = DecodeError([&] { message.Decode(reader); });
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(message.currentGold, 5) << "a failed decoding changes nothing";
    }

    const std::vector<std::pair<std::string, std::string>> nested{
        {R"({"extendLootStatus":256})", "field extendLootStatus: expected an integer in range"},
        {R"({"extendFinishTimestamp":-1})", "field extendFinishTimestamp: expected an integer in range"},
        {R"({"isTaskLoot":1})", "field isTaskLoot: expected true or false, found number"},
    };
    for (const auto& [params, part] : nested) {
        const std::string error =
            DecodeError([&params = params] { Decoded<ExtendLootStatusUpdateProtocol>("sExtendLootStatusUpdate", params.c_str()); });
        EXPECT_NE(error.find(part), std::string::npos) << error;
    }
    EXPECT_NE(DecodeError([] { Decoded<ExcavateProtocol>("sExcavate", R"({"relicResult":[1,"2"]})"); })
                  .find("field relicResult[1]: expected an integer"),
              std::string::npos);
    EXPECT_NE(DecodeError([] { Decoded<ExcavateProtocol>("sExcavate", R"({"relicResult":3})"); })
                  .find("field relicResult: expected an array"),
              std::string::npos);
    EXPECT_NE(DecodeError([] { Decoded<ExcavateProtocol>("sExcavate", R"({"times":2147483648})"); })
                  .find("field times: expected an integer in range"),
              std::string::npos);
    EXPECT_NE(DecodeError([] { Decoded<PromoteRelicProtocol>("sPromoteRelic", R"({"relicData":{"star":"5"}})"); })
                  .find("field relicData.star: expected an integer"),
              std::string::npos);
    EXPECT_NE(DecodeError([] { Decoded<MailDataProtocol>("sMailData", R"({"mailList":[null]})"); })
                  .find("field mailList[0]: expected an object"),
              std::string::npos);
}

TEST(Protocols, ProcessRaisesTheIdWithTheMessage) {
    ExcavateProtocol* seen = nullptr;
    const int token = 0;
    auto listener = Callback<ExcavateProtocol*>::Bind(&token, [&](ExcavateProtocol* m) { seen = m; });
    EventHelper::On(GameEvents::sExcavate, listener);
    auto message = Decoded<ExcavateProtocol>("sExcavate", R"({"times":1,"relicResult":[2101],"result":0})");
    message->Process("sExcavate");
    EventHelper::Off(GameEvents::sExcavate, listener);
    EXPECT_EQ(seen, message.get());
}

TEST(Protocols, NoUserIsRaisedWithoutArgumentAndWithoutParameters) {
    int calls = 0;
    const int token = 0;
    auto listener = Callback<>::Bind(&token, [&] { ++calls; });
    EventHelper::On(GameEvents::sNoUser, listener);
    Reader reader;
    Load(reader, "sNoUser", nullptr);
    auto message = ProtocolFactoryOf<NoUserProtocol>()(reader);
    message->Process("sNoUser");
    EventHelper::Off(GameEvents::sNoUser, listener);
    EXPECT_EQ(calls, 1);
}

TEST(ProtocolRegister, RegistersTheRepliesInTheirOrderWithTheirClasses) {
    std::vector<std::string> ids;
    std::vector<std::string> classes;
    ProtocolRegister::RegistAllProtocols([&](const std::string& id, ProtocolFactory factory) {
        ids.push_back(id);
        Reader reader;
        Load(reader, id, "{}");
        std::unique_ptr<BaseProtocol> message = factory(reader);
        const BaseProtocol& decoded = *message;
        classes.push_back(typeid(decoded).name());
    });
    const std::vector<std::string> expected{
        "sCreateAccount", "sExcavate",     "sExistUser",       "sExpUpdate",         "sExtendImmediately",
        "sExtend",        "sExtendLoot",   "sExtendLootStatusUpdate", "sGoldUpdate", "sLoadFinish",
        "sMailAttachmentLoot", "sMailData", "sNoUser",         "sPromoteRelic",      "sRelicData",
        "sRoleData",      "sServerTimestamp", "sSettleAFK",    "sTaskData",          "sTaskLoot",
        "sTaskUpdate"};
    EXPECT_EQ(ids, expected);
    const std::vector<std::string> expectedClasses{
        typeid(CreateAccountProtocol).name(),  typeid(ExcavateProtocol).name(),
        typeid(ExistUserProtocol).name(),      typeid(ExpUpdateProtocol).name(),
        typeid(ExtendImmediatelyProtocol).name(), typeid(ExtendProtocol).name(),
        typeid(ExtendLootProtocol).name(),     typeid(ExtendLootStatusUpdateProtocol).name(),
        typeid(GoldUpdateProtocol).name(),     typeid(LoadFinishProtocol).name(),
        typeid(MailAttachmentLootProtocol).name(), typeid(MailDataProtocol).name(),
        typeid(NoUserProtocol).name(),         typeid(PromoteRelicProtocol).name(),
        typeid(RelicDataProtocol).name(),      typeid(RoleDataProtocol).name(),
        typeid(ServerTimestampProtocol).name(), typeid(SettleAFKProtocol).name(),
        typeid(TaskDataProtocol).name(),       typeid(TaskLootProtocol).name(),
        typeid(TaskUpdateProtocol).name()};
    EXPECT_EQ(classes, expectedClasses);
}

TEST(ProtocolRegister, StartRegistersThroughItsTarget) {
    std::vector<std::string> ids;
    ProtocolRegister::s_Target = [&](const std::string& id, ProtocolFactory) { ids.push_back(id); };
    auto* first = engine::GameObject::Create("ProtocolRegister")->AddComponent<ProtocolRegister>();
    engine::GameObject::Create("ProtocolRegister2")->AddComponent<ProtocolRegister>();
    engine::Engine::RunFrame(0.016f);
    ProtocolRegister::s_Target = nullptr;
    EXPECT_EQ(ProtocolRegister::Instance(), first);
    EXPECT_EQ(engine::GameObject::Find("ProtocolRegister2"), nullptr);
    EXPECT_EQ(ids.size(), 21u);
}

TEST(Protocols, DecodingFollowsTheParsedObjectsRules) {
    // A key given twice counts with its last value, at the top and inside.
    auto twice = Decoded<GoldUpdateProtocol>("sGoldUpdate", R"({"variance":"x","currentGold":1,"variance":7})");
    EXPECT_EQ(twice->variance, 7);
    EXPECT_EQ(twice->currentGold, 1);
    auto nested = Decoded<PromoteRelicProtocol>(
        "sPromoteRelic", R"({"relicData":{"star":"5","cfgId":1,"star":2},"result":3,"relicData":{"star":4,"star":6}})");
    ASSERT_TRUE(nested->relicData);
    EXPECT_EQ(nested->relicData->star, 6);
    EXPECT_EQ(nested->relicData->cfgId, 0) << "the first relicData is replaced as a whole";
    EXPECT_EQ(nested->result, 3);
    auto lists = Decoded<MailAttachmentLootProtocol>(
        "sMailAttachmentLoot", R"({"attachmentList":[{"cfgId":1,"amount":2,"x":[[],[{}]]},{"amount":5}],"mailId":4})");
    ASSERT_TRUE(lists->attachmentList);
    EXPECT_EQ(*lists->attachmentList, (std::vector<AttachmentData>{{1, 2}, {0, 5}}));
    EXPECT_EQ(lists->mailId, 4);

    struct Case {
        const char* params;
        const char* message;
    };
    const std::vector<Case> cases{
        // The first misfit in the class's field order is named, wherever it stands.
        {R"({"variance":"a","currentGold":"b"})", "GoldUpdateProtocol: field currentGold: expected an integer, found string"},
        {R"({"currentGold":1,"currentGold":null})", "GoldUpdateProtocol: field currentGold: expected an integer, found null"},
        {R"({"variance":{"a":1}})", "GoldUpdateProtocol: field variance: expected an integer, found object"},
        {R"({"variance":[]})", "GoldUpdateProtocol: field variance: expected an integer, found array"},
        {R"({"variance":false})", "GoldUpdateProtocol: field variance: expected an integer, found boolean"},
        // A syntax error wins over a misfit before it and over a top level of another kind.
        {R"({"currentGold":"12",)", "GoldUpdateProtocol: parameters: not JSON"},
        {"[1,", "GoldUpdateProtocol: parameters: not JSON"},
        {"{} x", "GoldUpdateProtocol: parameters: not JSON"},
        {"", "GoldUpdateProtocol: parameters: not JSON"},
        {R"("text")", "GoldUpdateProtocol: parameters: not a JSON object"},
        {"5", "GoldUpdateProtocol: parameters: not a JSON object"},
        {"null", "GoldUpdateProtocol: parameters: not a JSON object"},
        {R"([{"currentGold":1}])", "GoldUpdateProtocol: parameters: not a JSON object"},
    };
    for (const Case& c : cases) {
        Reader reader;
        Load(reader, "sGoldUpdate", c.params);
        auto message = std::make_unique<GoldUpdateProtocol>();
        EXPECT_EQ(DecodeError([&] { message->Decode(reader); }).rfind(c.message, 0), 0u) << c.params;
        EXPECT_EQ(message->currentGold, 0) << c.params;
    }
}

TEST(Protocols, SyntaxErrorTextIsTheParsersOwn) {
    for (const char* params : {R"({"currentGold":1,)", R"({"a":tru})", R"({"a":1e999})", "{} x", "[1,"}) {
        std::string parserText;
        try {
            const nlohmann::json parsed = nlohmann::json::parse(params);
            ADD_FAILURE() << "parsed: " << parsed.dump();
        } catch (const nlohmann::json::exception& e) {
            parserText = e.what();
        }
        ASSERT_FALSE(parserText.empty()) << params;
        Reader reader;
        Load(reader, "sGoldUpdate", params);
        EXPECT_EQ(DecodeError([&] { ProtocolFactoryOf<GoldUpdateProtocol>()(reader); }),
                  "GoldUpdateProtocol: parameters: not JSON (" + parserText + ")");
    }
}

TEST(Protocols, DecodeAfterAFailedOneStartsClean) {
    const ProtocolFactory factory = ProtocolFactoryOf<GoldUpdateProtocol>();
    for (const char* failing : {R"({"currentGold":3,"variance":)", R"({"currentGold":3,"variance":"x"})",
                                R"({"currentGold":3,"variance":{"a":[1,)"}) {
        Reader reader;
        Load(reader, "sGoldUpdate", failing);
        EXPECT_THROW(factory(reader), ProtocolDecodeError) << failing;
        Load(reader, "sGoldUpdate", R"({"variance":2})");
        auto message = factory(reader);
        const auto& gold = static_cast<const GoldUpdateProtocol&>(*message);
        EXPECT_EQ(gold.currentGold, 0) << failing;
        EXPECT_EQ(gold.variance, 2) << failing;
    }
}

TEST(Protocols, ReadFieldsReadsAParsedObject) {
    GoldUpdateProtocol gold;
    gold.ReadFields(nlohmann::json{{"currentGold", 8}, {"x", {1, 2}}});
    EXPECT_EQ(gold.currentGold, 8);
    gold.ReadFields(nlohmann::json::array({1, 2}));  // not an object: nothing to read
    EXPECT_EQ(gold.currentGold, 8);
    EXPECT_THROW(gold.ReadFields(nlohmann::json{{"variance", "1"}}), JsonFieldError);
}
