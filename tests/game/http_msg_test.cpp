// The account server record's JSON text.
#include <gtest/gtest.h>

#include "game/HttpMsg.h"

// Pins down the account server record's JSON text in both directions. ToJson is compared as exact
// text, so field order and defaults count, while FromJson is fed replies with missing, unknown,
// null or unfit fields. An unreadable reply has to raise std::runtime_error with a message that
// may name the field but does not repeat the body.
TEST(HttpMsg, RequestHoldsAllElevenFieldsInOrder) {
    HttpMsg m;
    m.action = 4;
    m.key = "BQAAAAAAAAAAAAAAAAAAAA==";
    EXPECT_EQ(m.ToJson(),
              R"({"action":4,"key":"BQAAAAAAAAAAAAAAAAAAAA==","challenge":0,"strChallenge":"","account":"","server":1,)"
              R"("password":"","nickname":"","state":0,"playerId":"","serverUrl":""})");
    // This is -(2^53 + 1), which a double would round to -9007199254740992.
    m.challenge = -9007199254740993;  // beyond a double's exact range
    EXPECT_EQ(HttpMsg::FromJson(m.ToJson()).challenge, -9007199254740993);
}

TEST(HttpMsg, ReplyKeepsDefaultsForMissingKeysAndIgnoresOthers) {
    // The null counts as a missing key, so nickname keeps its default instead of failing on its
    // type.
    HttpMsg m = HttpMsg::FromJson(R"({"state":5,"action":5,"extra":[1,2],"nickname":null})");
    EXPECT_EQ(m.state, 5);
    EXPECT_EQ(m.action, 5);
    EXPECT_EQ(m.server, 1);
    EXPECT_EQ(m.nickname, "");
    EXPECT_EQ(m.challenge, 0);
}

TEST(HttpMsg, BadRepliesRaiseWithoutQuotingTheBody) {
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits, so it has to be refused.
    const char* cases[] = {
        R"({"account":"c2VjcmV0LWFjY291bnQ=", oops})",
        R"(["c2VjcmV0LWFjY291bnQ="])",
        R"({"state":"c2VjcmV0LWFjY291bnQ="})",
        R"({"state":4294967296})",
        R"({"state":1.5})",
        R"({"account":7})",
        "",
    };
    for (const char* body : cases) {
        try {
            HttpMsg::FromJson(body);
            ADD_FAILURE() << body;
        } catch (const std::runtime_error& e) {
            // The first three bodies carry this text, so finding it in the message would mean the
            // body had been quoted.
            EXPECT_EQ(std::string(e.what()).find("c2VjcmV0"), std::string::npos) << e.what();
        }
    }
}

TEST(HttpMsg, MisfitsNameTheFieldAndTheKindOfMisfit) {
    // 1.0 is refused for its form although its value is whole. The state range cases lie one step
    // outside a 32-bit int.
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {R"({"state":"1"})", "account server reply: field state is not a whole number"},
        {R"({"state":true})", "account server reply: field state is not a whole number"},
        {R"({"state":1.0})", "account server reply: field state is not a whole number"},
        {R"({"state":2147483648})", "account server reply: field state is out of range"},
        {R"({"state":-2147483649})", "account server reply: field state is out of range"},
        {R"({"challenge":9223372036854775808})", "account server reply: field challenge is out of range"},
        {R"({"key":[]})", "account server reply: field key has the wrong type"},
    };
    for (const auto& c : cases) {
        try {
            HttpMsg::FromJson(c.body);
            ADD_FAILURE() << c.body;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.body;
        }
    }
    // The lowest value of each width is still in range.
    EXPECT_EQ(HttpMsg::FromJson(R"({"state":-2147483648,"challenge":-9223372036854775808})").state, -2147483648);
}
