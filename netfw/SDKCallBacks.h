#pragma once
// The facade's result callback types (multicast).

#include "app/CallBack.h"
#include "netfw/SDKRecords.h"

using LoginCallBackT = CallBack<const OnLoginInfo&>;
using PayCallBack = CallBack<const OnPayInfo&>;
using ADCallBack = CallBack<const OnADInfo&>;
using OtherCallBack = CallBack<const OnOtherInfo&>;
using GoodsInfoCallBack = CallBack<const GoodsInfoFromSDK&>;
using ConsumePurchaseCallBack = CallBack<const ConsumePurchaseInfo&>;  // declared, never raised
using RealNameCallBack = CallBack<const RealNameData&>;
using PayLimitCallBack = CallBack<bool, int>;
using RealNameLogoutCallBack = CallBack<>;
