/*
 * Checks messages from the native side to scene objects, a fake SDK that answers calls made
 * through JavaClass, and a scripted sign-in. SendToSceneObject and ScriptCallback deliver nothing
 * at once; a later RunFrame finds the object by name and calls OnNativeMessage on its Receiver.
 * The tests therefore script or send first, then step frames and compare what arrived and when.
 * JavaClass finds its class only while FakeNativeSdk is installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/FakeNativeSdk.h"
#include "engine/GameCenter.h"
#include "engine/NativeRuntime.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "support/LogCapture.h"

namespace {

class Receiver : public engine::Behaviour, public engine::INativeMessageReceiver {
public:
    std::vector<std::pair<std::string, int>> got;  // message, frame
    void OnNativeMessage(const std::string&, const std::string& message) override {
        // Thrown before anything is recorded, so got holds only the messages that were handled to
        // the end.
        if (message == "throw") throw std::runtime_error("receiver failed");
        got.emplace_back(message, engine::Time::frameCount);
    }
};

}  // namespace

TEST(NativeRuntime, MessageArrivesInALaterFrameNeverInsideTheCall) {
    auto* go = engine::GameObject::Create("CallBackObject");
    auto* r = go->AddComponent<Receiver>();
    engine::Engine::RunFrame(0.016f);
    const int sentAt = engine::Time::frameCount;
    // Without a delay a message arrives in the next frame, sentAt + 1; the 3 given with b makes it
    // sentAt + 3.
    engine::NativeRuntime::SendToSceneObject("CallBackObject", "OnSDKCallBack", "a");
    engine::NativeRuntime::SendToSceneObject("CallBackObject", "OnSDKCallBack", "b", 3);
    EXPECT_TRUE(r->got.empty());
    engine::Engine::RunFrames(3, 0.016f);
    ASSERT_EQ(r->got.size(), 2u);
    EXPECT_EQ(r->got[0], std::make_pair(std::string("a"), sentAt + 1));
    EXPECT_EQ(r->got[1], std::make_pair(std::string("b"), sentAt + 3));
    EXPECT_EQ(engine::NativeRuntime::PendingMessages(), 0);
}

TEST(NativeRuntime, MessageToAGoneObjectIsDroppedWithAWarning) {
    testsupport::LogCapture log;
    auto* go = engine::GameObject::Create("CallBackObject");
    go->AddComponent<Receiver>();
    engine::NativeRuntime::SendToSceneObject("CallBackObject", "OnSDKCallBack", "late");
    // The object goes after the send and before the frame, so this covers a name that no longer
    // resolves at delivery.
    engine::GameObject::DestroyImmediate(go);
    engine::Engine::RunFrames(2, 0.016f);
    EXPECT_TRUE(log.Contains("CallBackObject not found"));
    EXPECT_EQ(engine::NativeRuntime::PendingMessages(), 0);
}

TEST(NativeRuntime, ReceiverFailureIsLoggedAndTheNextMessageStillArrives) {
    testsupport::LogCapture log;
    auto* r = engine::GameObject::Create("CallBackObject")->AddComponent<Receiver>();
    engine::NativeRuntime::SendToSceneObject("CallBackObject", "m", "throw");
    engine::NativeRuntime::SendToSceneObject("CallBackObject", "m", "ok");
    // Both messages are due in this one frame: the exception from the first must not keep the
    // second from being delivered.
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(log.Contains("receiver failed"));
    ASSERT_EQ(r->got.size(), 1u);
    EXPECT_EQ(r->got[0].first, "ok");
}

TEST(NativeRuntime, JavaClassOfAnUnregisteredNameThrows) {
    EXPECT_THROW(engine::JavaClass("sdkInterface.SdkInterface"), engine::NativeException);
    engine::FakeNativeSdk::Install();
    // Install registers the class name, so construction works now, yet an unknown static method
    // still throws when it is called.
    engine::JavaClass c("sdkInterface.SdkInterface");
    EXPECT_THROW(c.CallStatic("NoSuchMethod"), engine::NativeException);
    engine::FakeNativeSdk::Uninstall();
    EXPECT_THROW(engine::JavaClass("sdkInterface.SdkInterface"), engine::NativeException);
}

TEST(FakeNativeSdk, RecordsRequestsAndParsesThemStrictly) {
    engine::FakeNativeSdk::Install();
    engine::JavaClass c("sdkInterface.SdkInterface");
    c.CallStatic("EngineRequestFunction", {R"({"ModuleName":"Pay","FunctionName":"OnPay"})"});
    // undefined is not JSON, and the next request gives Count a number where the accepted one has
    // only texts. Both are recorded all the same with valid false, and parseError names the key.
    c.CallStatic("EngineRequestFunction", {R"({"ModuleName":"Pay","Price":undefined})"});
    c.CallStatic("EngineRequestFunction", {R"({"ModuleName":"Pay","Count":1})"});
    const auto& rs = engine::FakeNativeSdk::requests();
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_TRUE(rs[0].valid);
    EXPECT_EQ(rs[0].Get("FunctionName"), "OnPay");
    EXPECT_FALSE(rs[1].valid);
    EXPECT_FALSE(rs[2].valid);
    EXPECT_NE(rs[2].parseError.find("Count"), std::string::npos);
}

TEST(FakeNativeSdk, AnswersScriptedTypedCallsAndPropertiesElseDefaults) {
    engine::FakeNativeSdk::Install();
    engine::JavaClass c("sdkInterface.SdkInterface");
    // String, bool and int answers are found by the FunctionName in the request's JSON, properties
    // by their first two arguments, and prepay by its single argument.
    engine::FakeNativeSdk::ScriptString("GetRealNameType", "IsRealName");
    engine::FakeNativeSdk::ScriptBool("IsAdult", true);
    engine::FakeNativeSdk::ScriptInt("GetTodayOnlineTime", 42);
    engine::FakeNativeSdk::ScriptProperty("Channel", "StoreName", "WX|VIVO");
    engine::FakeNativeSdk::ScriptPrePay("WX", true);
    const std::string rn = R"({"ModuleName":"RealName","FunctionName":"GetRealNameType"})";
    EXPECT_EQ(c.CallStatic<std::string>("EngineRequestFunctionString", {rn}), "IsRealName");
    EXPECT_TRUE(c.CallStatic<bool>("EngineRequestFunctionBool", {R"({"FunctionName":"IsAdult"})"}));
    EXPECT_EQ(c.CallStatic<int>("EngineRequestFunctionInt", {R"({"FunctionName":"GetTodayOnlineTime"})"}), 42);
    EXPECT_EQ(c.CallStatic<std::string>("GetProperties", {"Channel", "StoreName", "None"}), "WX|VIVO");
    // CloseGuide was not scripted, so the third argument comes back as the default.
    EXPECT_EQ(c.CallStatic<std::string>("GetProperties", {"Channel", "CloseGuide", "false"}), "false");
    EXPECT_TRUE(c.CallStatic<bool>("GetPrePay", {"WX"}));
    EXPECT_FALSE(c.CallStatic<bool>("GetPrePay", {"VIVO"}));
}

TEST(FakeNativeSdk, ScriptedCallbackArrivesAfterNFramesTwiceOrNever) {
    engine::FakeNativeSdk::Install();
    auto* r = engine::GameObject::Create("Listener")->AddComponent<Receiver>();
    engine::JavaClass c("sdkInterface.SdkInterface");
    // The first number is the delay in frames, the second how often the callback arrives; a delay
    // of -1 means never. Pay thus comes after two frames and once more later.
    engine::FakeNativeSdk::ScriptCallback("Pay", "OnPay", {{"ModuleName", "Pay"}}, 2, 2);
    engine::FakeNativeSdk::ScriptCallback("Login", "Login", {{"ModuleName", "Login"}}, -1);
    // Init names the object that callbacks go to, so it has to come before the requests that
    // trigger them.
    c.CallStatic("EngineRequestFunction", {R"({"ModuleName":"Init","ListenerName":"Listener"})"});
    c.CallStatic("EngineRequestFunction", {R"({"ModuleName":"Login","FunctionName":"Login"})"});
    c.CallStatic("EngineRequestFunction", {R"({"ModuleName":"Pay","FunctionName":"OnPay"})"});
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(r->got.empty());
    engine::Engine::RunFrame(0.016f);
    EXPECT_EQ(r->got.size(), 1u);
    engine::Engine::RunFrames(5, 0.016f);
    ASSERT_EQ(r->got.size(), 2u);
    EXPECT_EQ(r->got[0].first, R"({"ModuleName":"Pay"})");
}

TEST(GameCenter, SignInCompletesInALaterFrameWithTheScriptedPlayer) {
    engine::GameCenter::ScriptSignIn(true, "G:42", "Ada", 2);
    bool done = false, ok = false;
    // The callback writes to the locals by reference, so it has to run before the test ends. With
    // a scripted delay of 2, done is still false after one frame.
    engine::GameCenter::Authenticate([&](bool s) { done = true, ok = s; });
    engine::Engine::RunFrame(0.016f);
    EXPECT_FALSE(done);
    EXPECT_FALSE(engine::GameCenter::authenticated());
    engine::Engine::RunFrame(0.016f);
    EXPECT_TRUE(done && ok);
    EXPECT_EQ(engine::GameCenter::playerID(), "G:42");
    EXPECT_EQ(engine::GameCenter::userName(), "Ada");
}
