#pragma once
// The SDK layer's purchase verification as the framework controllers use it:
// its start with the network verifier, its result callback and the resend of
// pending orders. The SDK layer implements it and registers its instance at
// start-up (SdkSetup::Install); calls go through CallUpward<ISdkVerification>.
// Main thread only.

#include "app/CallBack.h"

class PayResult;

class ISdkVerification {
public:
    static constexpr const char* c_serviceName = "ISdkVerification";
    virtual ~ISdkVerification() = default;

    virtual void InitPaymentVerification() = 0;
    virtual CallBack<const PayResult&>* VerificationResultCallBack() = 0;
    virtual void ReSendPay() = 0;
};
