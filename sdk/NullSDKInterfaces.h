#pragma once
// The placeholder services, none of which overrides anything.

#include <string>

#include "sdk/SDKInterfaces.h"

// What the registry makes of an entry without a class name.
class NullSDKInterface : public SDKInterfaceBase {
public:
    std::string tips = "this is Null SDK interface";
};
class NullADSDKClass : public ADInterface {};
class NullLogSDKClass : public LogInterface {};
class NullOtherSDKClass : public OtherSDKInterface {};
class NullRealNameInterface : public RealNameInterface {};
