// The account server record's JSON text.
#include <gtest/gtest.h>

#include "game/HttpMsg.h"

TEST(HttpMsg, RequestHoldsAllElevenFieldsInOrder) {
    HttpMsg m;
    m.action = 4;
    m.key = "BQAAAAAAAAAAAAAAAAAAAA==";
    EXPECT_EQ(m.ToJson(),
              R"({"action":4,"key":"BQAAAAAAAAAAAAAAAAAAAA==","challenge":0,"strChallenge":"","account":"","server":1,)"
              R"("password":"","nickname":"","state":0,"playerId":"","serverUrl":""})");
    m.challenge = -9007199254740993;  // beyond a double's exact range
    EXPECT_EQ(HttpMsg::FromJson(m.ToJson()).challenge, -9007199254740993);
}

TEST(HttpMsg, ReplyKeepsDefaultsForMissingKeysAndIgnoresOthers) {
    HttpMsg m = HttpMsg::FromJson(R"({"state":5,"action":5,"extra":[1,2],"nickname":null})");
    EXPECT_EQ(m.state, 5);
    EXPECT_EQ(m.action, 5);
    EXPECT_EQ(m.server, 1);
    EXPECT_EQ(m.nickname, "");
    EXPECT_EQ(m.challenge, 0);
}

TEST(HttpMsg, BadRepliesRaiseWithoutQuotingTheBody) {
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
            EXPECT_EQ(std::string(e.what()).find("c2VjcmV0"), std::string::npos) << e.what();
        }
    }
}
