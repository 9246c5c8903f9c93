/*
 * Keeps the player's real-name status and age flag, reports them to the server at login and on a
 * timer, and answers spending checks. Status comes from the SDK through SDKManager, and the
 * server's replies go out again as RealNameLimitEvent. Spending checks arrive as
 * CheckPayLimitEvent and are answered with CheckPayLimitResultEvent, either at once or when the
 * SDK calls back. GetInstance alone makes spending checks work; the rest starts in Init, and only
 * when the feature is switched on.
 */
#include "sdk/realname/RealNameManager.h"

#include "netfw/controllers/LoginGameController.h"

#include <cmath>

#include "app/ApplicationManager.h"
#include "app/GlobalEvent.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKManagerNew.h"
#include "netfw/SdkText.h"

RealNameManager& RealNameManager::GetInstance() {
    if (!s_instance) {
        s_instance = std::make_unique<RealNameManager>();
        // Every spending check gets an answer, started or not.
        GlobalEvent::AddTypeEvent<CheckPayLimitEvent>(
            EventHandleT<CheckPayLimitEvent>::Bind(s_instance.get(), &RealNameManager::OnCheckPayLimit));
        s_instance->m_checkSubscribed = true;
    }
    return *s_instance;
}

void RealNameManager::SetRealNameStatus(RealNameStatus status) {
    m_realNameStatus = status;
    engine::Debug::Log("Set RealNameStatus:" + sdktext::Name(status));
}

void RealNameManager::Init() {
    // Only the exact text "true" switches the feature on; a missing property counts as "false".
    openRealName = SDKManager::GetProperties("OpenRealName", "false") == "true";
    engine::Debug::Log("openRealName" + sdktext::BoolText(openRealName));
    if (openRealName) {
        // The lambdas are registered with this object as their owner, which is how ResetForTests
        // can remove them later.
        ApplicationManager::s_OnApplicationUpdate.Add(this, [this] { OnUpdate(); });
        SDKManager::s_realNameCallBack.Add(RealNameCallBack::Bind(this, &RealNameManager::OnRealNameCallBack));
        SDKManager::s_payLimitCallBack.Add(PayLimitCallBack::Bind(this, &RealNameManager::OnPayLimitCallBack));
        SDKManager::s_RealNameLogoutCallBack.Add(RealNameLogoutCallBack::Bind(this, &RealNameManager::OnNeedLogout));
        GlobalEvent::AddTypeEvent<RequestRealNameState2Client>(
            EventHandleT<RequestRealNameState2Client>::Bind(this, &RealNameManager::OnRequestRealNameResult));
        LoginGameController::OnUserLogin.Add(this, [this](const UserLogin2Client& e) {
            OnLoginEvent(e.code, e.reloginState, e.user.userID);
        });
        LoginGameController::OnUserLogout.Add(this, [this](const UserLogout2Client&) { OnLogoutEvent(); });
        onlineTimer = c_onlineTimer;
    }
}

RealNameStatus RealNameManager::GetRealNameStatusFromSDK() {
    // With the feature off the SDK is not asked, and NotNeed is stored as the status.
    RealNameStatus status = openRealName ? SDKManager::GetRealNameType() : RealNameStatus::NotNeed;
    SetRealNameStatus(status);
    engine::Debug::Log("GetRealNameStatusFromSDK :openRealName " + sdktext::BoolText(openRealName) +
                       " realNameStatus:" + sdktext::Name(status));
    return status;
}

void RealNameManager::TestRealNameStatus() {
    GetRealNameStatusFromSDK();
    isAdult = SDKManager::IsAdult();
    AskServerOnlineTime();
}

void RealNameManager::OnLoginEvent(int code, bool isReLogin, const std::string& userID) {
    engine::Debug::Log("RealNameManager OnLoginEvent" + std::to_string(code) + sdktext::BoolText(isReLogin));
    // A relogin keeps the status already held and causes no new server request here.
    if (code != 0 || isReLogin) return;
    SDKManager::RealNameLogin(userID);
    TestRealNameStatus();
}

void RealNameManager::OnLogoutEvent() {
    SDKManager::RealNameLogout();
    // NotNeed stops the online timer and lets spending checks pass. The timer keeps its remaining
    // time and goes on from there when a status applies again.
    SetRealNameStatus(RealNameStatus::NotNeed);
}

void RealNameManager::OnNeedLogout() {
    engine::Debug::Log("========RealNameManager OnNeedLogout");
    if (s_onNeedLogout) s_onNeedLogout.Invoke();
}

void RealNameManager::OnRealNameCallBack(const RealNameData& data) {
    engine::Debug::Log("OnRealNameCallBack" + sdktext::Name(data.realNameStatus) +
                       " isAdult:" + sdktext::BoolText(data.isAdult));
    // Only stored here; the server learns of it with the next AskServerOnlineTime.
    SetRealNameStatus(data.realNameStatus);
    isAdult = data.isAdult;
}

void RealNameManager::StartRealNameAttestation() {
    if (openRealName && m_realNameStatus == RealNameStatus::NotRealName) {
        SDKManager::StartRealNameAttestation();
        // Reads the status back right after the call and reports it; a result delivered through
        // the callback is stored by OnRealNameCallBack.
        TestRealNameStatus();
    } else {
        engine::Debug::LogWarning("StartRealNameVerify useless: openRealName is" + sdktext::BoolText(openRealName) +
                                  " realNameStatus is " + sdktext::Name(m_realNameStatus));
    }
}

void RealNameManager::OnUpdate() { OnlineTimer(); }

// Counts only for players who may be limited: it stands still for NotNeed and for verified adults.
// With 0.1 s left and a frame of 0.25 s the timer falls to -0.15, the server is asked, and a full
// interval starts; the overshoot is not carried over.
void RealNameManager::OnlineTimer() {
    if (m_realNameStatus == RealNameStatus::NotNeed) return;
    if (m_realNameStatus == RealNameStatus::IsRealName && isAdult) return;
    // A timer that is already negative counts as switched off; Init arms it.
    if (onlineTimer < 0) return;
    onlineTimer -= engine::Time::deltaTime;
    if (onlineTimer < 0) {
        AskServerOnlineTime();
        onlineTimer = c_onlineTimer;
    }
}

void RealNameManager::AskServerOnlineTime() {
    // A verified adult's state is taken as settled and sent as held. In other cases status and age
    // are read from the SDK again, so that a verification completed meanwhile reaches the server.
    if (!(m_realNameStatus == RealNameStatus::IsRealName && isAdult)) {
        GetRealNameStatusFromSDK();
        isAdult = SDKManager::IsAdult();
    }
    engine::Debug::LogWarning("AskServerOnlineTime" + sdktext::Name(m_realNameStatus) + sdktext::BoolText(isAdult));
    RequestRealNameState2Server::RequestRealName(m_realNameStatus, isAdult);
}

void RealNameManager::OnRequestRealNameResult(const RequestRealNameState2Client& reply, const ObjectArray&) {
    // The reply only feeds the event; the manager's own status and age flag stay as the SDK
    // reported them.
    RealNameLimitEvent::Dispatch(reply.onlineTime, reply.night, reply.canPlay, reply.realNameStatus, reply.adult);
}

// The answer does not come back from this call: OnCheckPayLimit handles the event, and the caller
// has to listen for CheckPayLimitResultEvent.
void RealNameManager::CheckPayLimit(int payAmount) { CheckPayLimitEvent::Dispatch(payAmount); }

void RealNameManager::CheckPayLimitBySDK(int payAmount) {
    if (openRealName) SDKManager::CheckPayLimit(payAmount);
}

// Answers None unless a case says otherwise. NotNeed and verified adults keep None, an unverified
// player gets NoRealName and is sent to verification, and a verified minor is passed to the SDK if
// a service is there to decide.
void RealNameManager::OnCheckPayLimit(const CheckPayLimitEvent& e, const ObjectArray&) {
    engine::Debug::LogWarning("OnCheckPayLimit====openRealName==" + sdktext::BoolText(openRealName));
    PayLimitType answer = PayLimitType::None;
    if (openRealName) {
        switch (m_realNameStatus) {
            case RealNameStatus::NotNeed: break;
            case RealNameStatus::IsRealName:
                if (isAdult) break;
                if (!SDKManager::s_realNameServiceList.empty() ||
                    (SDKManager::s_useNewSDKManager && SDKManagerNew::isRePackage)) {
                    CheckPayLimitBySDK(e.payAmount);
                    engine::Debug::LogWarning("CheckPayLimitBySDK");
                    // Returning skips the dispatch below, so the check is not answered twice;
                    // OnPayLimitCallBack sends the result.
                    return;  // the service answers later
                }
                // Nobody can answer a minor's check: answer now rather than stall the purchase.
                engine::Debug::LogWarning("CheckPayLimitBySDK no real-name service, answered None");
                break;
            case RealNameStatus::NotRealName:
                // This can change m_realNameStatus, but the purchase being checked is still
                // answered NoRealName; the new status counts from the next check.
                StartRealNameAttestation();
                answer = PayLimitType::NoRealName;
                break;
        }
    }
    engine::Debug::LogWarning("OnCheckPayLimit====payLimitType==" + sdktext::Name(answer));
    CheckPayLimitResultEvent::Dispatch(e.payAmount, answer);
}

// Completes a check that OnCheckPayLimit handed to the SDK. The amount is the one the SDK passes
// back, as no pending check is remembered here.
void RealNameManager::OnPayLimitCallBack(bool isLimit, int payAmount) {
    PayLimitType answer = isLimit ? PayLimitType::ChildLimit : PayLimitType::None;
    engine::Debug::Log("OnPayLimitCallBack from SDK:" + sdktext::Name(answer));
    CheckPayLimitResultEvent::Dispatch(payAmount, answer);
}

// Multiplying the float would lose cents: 0.29f is stored as about 0.28999999, which times 100
// truncates to 28, while the digits "0.29" give 29.
int RealNameManager::PriceToCents(float price) {
    // The float's shortest decimal form is the price as written; cents come from its digits.
    const std::string text = sdktext::FloatText(price);
    // Exponent notation cannot be split at the decimal point, so such values are multiplied and
    // truncated instead.
    if (text.find_first_of("eE") != std::string::npos || !std::isfinite(price))
        return static_cast<int>(std::trunc(static_cast<double>(price) * 100.0));
    // The sign is taken off first because "-0" parses to 0 and would lose it: "-0.5" becomes 0 and
    // 50 cents, then -50.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    const size_t dot = digits.find('.');
    const long whole = std::stol(digits.substr(0, dot));
    std::string frac = dot == std::string::npos ? "" : digits.substr(dot + 1);
    // Pads or cuts to exactly two digits: "5" becomes "50", no fraction becomes "00", and "999"
    // becomes "99", so 4.999 gives 499, not 500.
    frac = (frac + "00").substr(0, 2);
    const long cents = whole * 100 + std::stol(frac);
    return static_cast<int>(negative ? -cents : cents);
}

void RealNameManager::ResetForTests() {
    if (s_instance) {
        // Handlers are matched by this pointer, so they are removed while the instance still
        // exists.
        RealNameManager* m = s_instance.get();
        GlobalEvent::RemoveTypeEvent<CheckPayLimitEvent>(
            EventHandleT<CheckPayLimitEvent>::Bind(m, &RealNameManager::OnCheckPayLimit));
        GlobalEvent::RemoveTypeEvent<RequestRealNameState2Client>(
            EventHandleT<RequestRealNameState2Client>::Bind(m, &RealNameManager::OnRequestRealNameResult));
        ApplicationManager::s_OnApplicationUpdate.Remove(m);
        LoginGameController::OnUserLogin.Remove(m);
        LoginGameController::OnUserLogout.Remove(m);
    }
    s_instance.reset();
    s_onNeedLogout.Clear();
}
