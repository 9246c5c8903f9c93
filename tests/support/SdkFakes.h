/*
 * Forwards the calls of six SDK interfaces to functions that a test sets, so controllers can run
 * with no real SDK behind them. A fake registers itself in its base class constructor, hence a
 * test builds it before the code that looks the service up. Requests go through CallUpward into
 * the matching function member; results travel the other way, through callback objects that the
 * fake owns and hands out by address. The two directions are not linked: a request raises no
 * callback unless the test's function does so.
 */
#pragma once
// Stand-ins for the SDK layer's services that the framework controllers call
// upward (ISdkLogin, ISdkPay, ISdkAnalytics, ISdkResend, ISdkVerification,
// ISdkRealName), registered while they live, as in UpwardFakes.h: a test
// fills the std::function members (an empty one does nothing and answers its
// default). The result callbacks that the controllers subscribe to are plain
// members, raised by the test.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Upward.h"
#include "netfw/ISdkAnalytics.h"
#include "netfw/ISdkLogin.h"
#include "netfw/ISdkPay.h"
#include "netfw/ISdkRealName.h"
#include "netfw/ISdkResend.h"
#include "netfw/ISdkVerification.h"
#include "netfw/controllers/PayResult.h"
#include "support/UpwardFakes.h"

namespace testsupport {

// LoginByPlatform leaves loginCallBack untouched. A test plays the SDK's answer by raising it,
// inside LoginByPlatformFn for an immediate reply or afterwards for a late one.
class FakeSdkLogin : public RegisteredFake<ISdkLogin> {
public:
    std::function<void(LoginPlatform, const std::string&)> LoginByPlatformFn;
    std::function<void(const std::string&, const std::string&)> LoginOutFn;
    LoginCallBackT loginCallBack;

    void LoginByPlatform(LoginPlatform platform, const std::string& tag) override {
        CallUpward(LoginByPlatformFn, platform, tag);
    }
    void LoginOut(const std::string& SDKName, const std::string& tag) override { CallUpward(LoginOutFn, SDKName, tag); }
    // Gives the address of the member, so subscriber and test share one object; the pointer is
    // valid only while the fake lives.
    LoginCallBackT* LoginCallBackOf() override { return &loginCallBack; }
};

class FakeSdkPay : public RegisteredFake<ISdkPay> {
public:
    std::function<void(const std::string&)> ExtraInitPayFn;
    std::function<std::shared_ptr<LocalizedGoodsInfo>(const std::string&, const std::string&)> GetGoodsInfoFn;
    std::function<std::vector<std::shared_ptr<PayPlatformInfo>>()> GetAllPayPlatformInfosFn;
    std::function<void(const std::string&, const PayInfo&)> PayFn;  // SDK name empty: the one without
    ::GoodsInfoCallBack goodsInfoCallBack;

    ::GoodsInfoCallBack* GoodsInfoCallBackOf() override { return &goodsInfoCallBack; }
    void ExtraInitPay(const std::string& tag) override { CallUpward(ExtraInitPayFn, tag); }
    std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID, const std::string& tag) override {
        return CallUpward(GetGoodsInfoFn, goodsID, tag);
    }
    std::vector<std::shared_ptr<PayPlatformInfo>> GetAllPayPlatformInfos() override {
        return CallUpward(GetAllPayPlatformInfosFn);
    }
    // Both overloads end in PayFn. This one passes an empty name, so a test tells them apart by
    // the first argument; the other overload called with an empty name looks the same.
    void Pay(const PayInfo& payInfo) override { CallUpward(PayFn, std::string(), payInfo); }
    void Pay(const std::string& SDKName, const PayInfo& payInfo) override { CallUpward(PayFn, SDKName, payInfo); }
};

class FakeSdkAnalytics : public RegisteredFake<ISdkAnalytics> {
public:
    std::function<void(const std::string&)> SetUserIDFn;
    std::function<void(const std::string&, const EventMap&)> LogFn;
    std::function<void(const std::string&)> LogLoginFn;

    void SetUserID(const std::string& userID) override { CallUpward(SetUserIDFn, userID); }
    void Log(const std::string& eventID, const EventMap& data) override { CallUpward(LogFn, eventID, data); }
    void LogLogin(const std::string& accountID) override { CallUpward(LogLoginFn, accountID); }
};

class FakeSdkResend : public RegisteredFake<ISdkResend> {
public:
    std::function<void()> InitResendFn;
    std::function<void(bool)> SetStartResendFn;

    void InitResend() override { CallUpward(InitResendFn); }
    void SetStartResend(bool on) override { CallUpward(SetStartResendFn, on); }
};

// Neither request reports an outcome. The test raises verificationResult with a PayResult of its
// own, so it can deliver a result without a request, or several for one.
class FakeSdkVerification : public RegisteredFake<ISdkVerification> {
public:
    std::function<void()> InitPaymentVerificationFn;
    std::function<void()> ReSendPayFn;
    CallBack<const PayResult&> verificationResult;

    void InitPaymentVerification() override { CallUpward(InitPaymentVerificationFn); }
    CallBack<const PayResult&>* VerificationResultCallBack() override { return &verificationResult; }
    void ReSendPay() override { CallUpward(ReSendPayFn); }
};

class FakeSdkRealName : public RegisteredFake<ISdkRealName> {
public:
    std::function<void(float)> CheckPayLimitFn;

    // Nothing is returned, so a test observes the check through CheckPayLimitFn.
    void CheckPayLimit(float price) override { CallUpward(CheckPayLimitFn, price); }
};

}  // namespace testsupport
