#include "sdk/providers/PayWatchdog.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "netfw/controllers/StorePayController.h"
#include "sdk/SDKManager.h"
#include "netfw/SdkText.h"

PayWatchdog::PayWatchdog() {
    std::weak_ptr<char> alive = m_alive;
    SDKManager::s_payCallBack.Add(m_alive.get(), [this, alive](const OnPayInfo& info) {
        if (!alive.expired()) OnPayResult(info);
    });
    StorePayController::OnPayCallBack.Add(m_alive.get(), [this, alive](const PayResult& result) {
        if (!alive.expired()) OnPayResultCallBack(result);
    });
}

void PayWatchdog::OnPayResultCallBack(const PayResult& result) {
    if (!m_timer || result.goodsID != m_payInfo.goodsID) return;
    m_payResponse = true;
    Timer::DestroyTimer(m_timer);
    m_timer = nullptr;
}

void PayWatchdog::Start(const PayInfo& payInfo, StoreName store) {
    if (m_timer) Timer::DestroyTimer(m_timer);
    m_payResponse = false;
    m_payInfo = payInfo;
    m_store = store;
    engine::Debug::LogWarning("======StartLongTimeNoResponse=====  start  ===" +
                              sdktext::FloatText(engine::Time::time));
    std::weak_ptr<char> alive = m_alive;
    m_timer = Timer::DelayCallBack(c_seconds, TimerCallBack::Bind(m_alive.get(), [this, alive](const ObjectArray&) {
                                       if (!alive.expired()) Fire();
                                   }));
}

void PayWatchdog::OnPayResult(const OnPayInfo& info) {
    if (!m_timer) return;
    if (!m_payInfo.orderID.empty() && info.orderID != m_payInfo.orderID) return;  // another order's result
    m_payResponse = true;
    Timer::DestroyTimer(m_timer);
    m_timer = nullptr;
}

void PayWatchdog::Fire() {
    m_timer = nullptr;
    engine::Debug::LogWarning("======StartLongTimeNoResponse=====  end  ===" + sdktext::BoolText(m_payResponse) +
                              "=============" + sdktext::FloatText(engine::Time::time));
    if (m_payResponse) return;
    // The player may still be paying (a password being typed): no failure is
    // reported for an order that may yet be paid. A late native result goes
    // on through verification; an order that never gets one stays in the
    // pending-order record and is claimed again after the next login.
    engine::Debug::LogWarning("======StartLongTimeNoResponse===== no answer yet for goods " + m_payInfo.goodsID +
                              " (" + sdktext::Name(m_store) + "): the order stays pending");
}
