#pragma once
// The framework networking's installer: the controllers' start-up hooks
// (login and reconnection, store payment, shop, account merge,
// announcements, redeem codes, device report). Runs once, after the SDK
// layer has registered its facade. Main thread only.

class NetfwSetup {
public:
    static void Install();
};
