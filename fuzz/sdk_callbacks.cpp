// The native SDK's callbacks: a JSON text of string members, dispatched by
// module and function to the facade's callbacks.
#include <cstdint>
#include <exception>
#include <string>

#include "sdk/SDKCallBackListener.h"
#include "sdk/SDKManagerNew.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzQuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SDKCallBackListener listener;
    listener.sdkCallBack = CallBack<const StringMap&>(&SDKManagerNew::OnSDKCallBack);
    try {
        listener.OnNativeMessage("OnSDKCallBack", std::string(FuzzText(data, size)));
    } catch (const std::exception&) {
    }
    return 0;
}
