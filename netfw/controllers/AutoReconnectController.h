#pragma once
// Turns a dropped or failed framework connection into a reconnect loop: one
// attempt every DelayTime seconds (unscaled) while Open, StartReconnect when
// a loop starts, EndReconnect when the connection is up again. Static; Init
// runs once. Main thread only.

#include "app/CallBack.h"

class InputNetworkConnectStatusEvent;

class AutoReconnectController {
public:
    static bool Open() { return m_Open; }
    static void SetOpen(bool open) { m_Open = open; }
    static float DelayTime() { return delayTime; }
    // Values below 1.0 become 1.0.
    static void SetDelayTime(float seconds) { delayTime = seconds < 1.0f ? 1.0f : seconds; }

    static inline CallBack<> StartReconnect;
    static inline CallBack<> EndReconnect;

    static void Init();
    static void Update();
    static void OnNetworkConenctStatus(InputNetworkConnectStatusEvent& e);

    static inline bool m_Open = true;
    static inline float delayTime = 3.0f;
    static inline bool startReconenct = false;
    static inline float tempTimer = 0;
    static inline bool isInit = false;
    static inline bool isBreakConenct = false;

    static void ResetForTests();
};
