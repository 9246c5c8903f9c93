#pragma once
// The component on the scene object "CallBackObject" that receives the
// native SDK layer's callbacks (method "OnSDKCallBack", one JSON object of
// string members per event) and hands the map to the bridge's dispatcher.
// A text that does not read as such an object fails that callback: the
// engine's message delivery logs it. Main thread only.

#include <string>

#include "app/CallBack.h"
#include "engine/NativeRuntime.h"
#include "engine/Object.h"
#include "sdk/SDKInterfaces.h"

class SDKCallBackListener : public engine::Behaviour, public engine::INativeMessageReceiver {
public:
    CallBack<const StringMap&> sdkCallBack;

    void OnSDKCallBack(const std::string& str);
    void OnNativeMessage(const std::string& method, const std::string& message) override;
};
