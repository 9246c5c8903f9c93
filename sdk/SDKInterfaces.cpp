/*
 * Supplies the default service behaviour that needs the SDKManager facade: results go to its
 * static callbacks, each tested before it is raised. Pay services also keep a product list, which
 * ExtraInit replaces and GetGoodsInfo and GetGoodType search. The registrations at the end let
 * SDKManager::AnalysisConfig create a service from its class name and set its registered fields.
 */
#include "sdk/SDKInterfaces.h"

#include "app/JsonUtils.h"
#include "engine/Log.h"
#include "sdk/NullSDKInterfaces.h"
#include "sdk/SDKManager.h"
#include "netfw/SdkText.h"

// The record is taken by value, so stamping the platform leaves the caller's copy alone; a
// platform the caller had set is overwritten.
void LoginInterface::LoginCallBack(OnLoginInfo info) {
    info.loginPlatform = GetLoginPlatform();
    if (SDKManager::LoginCallBack) SDKManager::LoginCallBack.Invoke(info);
}

void PayInterface::Init() { m_SDKName = sdktext::Name(GetStoreName()); }

void PayInterface::ExtraInit(const std::string& tag) {
    if (!tag.empty()) productDefinitions = JsonUtils::JsonToList<std::shared_ptr<LocalizedGoodsInfo>>(tag);
    ExtraInit();
}

std::shared_ptr<LocalizedGoodsInfo> PayInterface::GetGoodsInfo(const std::string& goodsID) {
    for (const auto& p : productDefinitions)
        if (p && p->goodsID == goodsID) return p;
    return nullptr;
}

void PayInterface::PayCallBack(const OnPayInfo& info) {
    if (SDKManager::s_payCallBack) SDKManager::s_payCallBack.Invoke(info);
}

GoodsType PayInterface::GetGoodType(const std::string& goodID) {
    // Goes through the virtual GetGoodsInfo, so a provider that overrides the lookup changes this
    // answer too.
    if (auto p = GetGoodsInfo(goodID)) return p->goodsType;
    engine::Debug::LogError(" pay productDefinitions goodID is not foundid: " + goodID +
                            " count: " + std::to_string(productDefinitions.size()));
    return GoodsType::NORMAL;
}

void RealNameInterface::CheckPayLimit(int payAmount) {
    if (SDKManager::s_payLimitCallBack) SDKManager::s_payLimitCallBack.Invoke(false, payAmount);
}

void RealNameInterface::RealNameLogoutCallBack() {
    if (SDKManager::s_RealNameLogoutCallBack) SDKManager::s_RealNameLogoutCallBack.Invoke();
}

MUSEUM_REGISTER_TYPE(SDKInterfaceBase, void);
// AnalysisConfig fills registered fields only, so a new configurable member has to be listed in a
// line like this one.
MUSEUM_REGISTER_FIELDS(SDKInterfaceBase, m_SDKName);
MUSEUM_REGISTER_TYPE(LoginInterface, SDKInterfaceBase);
MUSEUM_REGISTER_TYPE(PayInterface, SDKInterfaceBase);
MUSEUM_REGISTER_TYPE(ADInterface, SDKInterfaceBase);
MUSEUM_REGISTER_TYPE(LogInterface, SDKInterfaceBase);
MUSEUM_REGISTER_TYPE(RealNameInterface, SDKInterfaceBase);
MUSEUM_REGISTER_TYPE(ShareInterface, SDKInterfaceBase);
MUSEUM_REGISTER_TYPE(OtherSDKInterface, SDKInterfaceBase);
MUSEUM_REGISTER_TYPE(NullSDKInterface, SDKInterfaceBase);
MUSEUM_REGISTER_FIELDS(NullSDKInterface, tips);
MUSEUM_REGISTER_TYPE(NullADSDKClass, ADInterface);
MUSEUM_REGISTER_TYPE(NullLogSDKClass, LogInterface);
MUSEUM_REGISTER_TYPE(NullOtherSDKClass, OtherSDKInterface);
MUSEUM_REGISTER_TYPE(NullRealNameInterface, RealNameInterface);
