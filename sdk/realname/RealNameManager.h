#pragma once
// The real-name (anti-addiction) rules of the channel: switched on only by
// the channel property "OpenRealName" = "true". Learns the player's status
// from the real-name service, polls the server every 60 s of scaled time
// while the player is unverified or a minor, announces restrictions
// (RealNameLimitEvent) and answers every spending check
// (CheckPayLimitEvent -> CheckPayLimitResultEvent). Main thread only.
//
// The spending check is answered whether or not start-up ran, and also when
// no real-name service can answer a minor's check (then with None).

#include <memory>
#include <string>

#include "app/CallBack.h"
#include "sdk/realname/RealNameEvents.h"

class RealNameManager {
public:
    static constexpr float c_onlineTimer = 60.0f;

    bool openRealName = false;
    bool isAdult = false;
    float onlineTimer = 0;

    // Raised when the real-name service demands a logout; the login controller subscribes.
    static inline CallBack<> s_onNeedLogout;

    static RealNameManager& GetInstance();

    void Init();
    bool IsOpenRealName() const { return openRealName; }
    bool IsAdult() const { return isAdult; }
    RealNameStatus RealNameStatusValue() const { return m_realNameStatus; }
    void SetRealNameStatus(RealNameStatus status);
    RealNameStatus GetRealNameStatus() const { return openRealName ? m_realNameStatus : RealNameStatus::NotNeed; }
    void StartRealNameAttestation();
    void TestRealNameStatus();
    void CheckPayLimit(int payAmount);
    void CheckPayLimitBySDK(int payAmount);
    void AskServerOnlineTime();
    RealNameStatus GetRealNameStatusFromSDK();
    void InitOnlineTimer() { onlineTimer = c_onlineTimer; }
    void ResetOnlineTimer() { onlineTimer = c_onlineTimer; }
    void OnUpdate();
    void OnlineTimer();

    // Handlers.
    void OnRealNameCallBack(const RealNameData& data);
    void OnPayLimitCallBack(bool isLimit, int payAmount);
    void OnNeedLogout();
    // The login controller's reply: code, whether it is a re-login, the user id.
    void OnLoginEvent(int code, bool isReLogin, const std::string& userID);
    void OnLogoutEvent();
    void OnCheckPayLimit(const CheckPayLimitEvent& e, const ObjectArray& args);
    void OnRequestRealNameResult(const RequestRealNameState2Client& reply, const ObjectArray& args);

    // A price in currency units as whole cents, from its decimal form
    // (6.0 -> 600, 0.29 -> 29, 0.999 -> 99): never truncated in single precision.
    static int PriceToCents(float price);

    static void ResetForTests();

private:
    RealNameStatus m_realNameStatus = RealNameStatus::NotNeed;
    bool m_checkSubscribed = false;
    static inline std::unique_ptr<RealNameManager> s_instance;
};
