#pragma once
// The five-second watch on a channel that may never answer: started when a
// payment is handed to the native SDK, cleared by that order's own native
// result. When it fires first it logs that no answer came yet and reports
// nothing: the order may still be paid, so it is never reported as failed; a
// result that still arrives later goes on through verification, and an order
// that never gets one stays pending. Main thread only.

#include <memory>
#include <string>

#include "app/Timer.h"
#include "netfw/SDKRecords.h"
#include "netfw/controllers/PayResult.h"

class PayWatchdog {
public:
    static constexpr float c_seconds = 5.0f;

    // Subscribes to the facade's pay callback and the store controller's
    // outcomes for its life; the entries do
    // nothing once the watchdog is gone (no work in the destructor, which
    // may run at process exit).
    PayWatchdog();
    PayWatchdog(const PayWatchdog&) = delete;
    PayWatchdog& operator=(const PayWatchdog&) = delete;

    // `payResponse` of the channel: an outcome of the watched order has arrived.
    bool payResponse() const { return m_payResponse; }
    bool running() const { return m_timer != nullptr; }

    // Watches the order of `payInfo` (paid through `store`).
    void Start(const PayInfo& payInfo, StoreName store);
    // A native result: clears the watch when it is the watched order's.
    void OnPayResult(const OnPayInfo& info);
    // An outcome delivered to the game (StorePayController.OnPayCallBack) for
    // the watched goods also ends the watch.
    void OnPayResultCallBack(const PayResult& result);

private:
    void Fire();

    bool m_payResponse = true;
    PayInfo m_payInfo;
    StoreName m_store = StoreName::None;
    TimerHandle m_timer;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
