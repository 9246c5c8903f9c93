#pragma once
// The SDK layer's message resend queue as the framework controllers use it:
// its start and the switch that lets it send. The SDK layer implements it and
// registers its instance at start-up (SdkSetup::Install); calls go through
// CallUpward<ISdkResend>. Main thread only.

class ISdkResend {
public:
    static constexpr const char* c_serviceName = "ISdkResend";
    virtual ~ISdkResend() = default;

    virtual void InitResend() = 0;
    virtual void SetStartResend(bool on) = 0;
};
