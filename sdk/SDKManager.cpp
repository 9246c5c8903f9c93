/*
 * Builds the game's SDK services from a configured scheme and passes login, payment, advert,
 * analytics and real-name requests to them, or to SDKManagerNew when s_useNewSDKManager is set.
 * Init must come first: it fills static lists, one per kind of service, then initialises the
 * services, which also settles the m_SDKName that lookups by name compare. Requests pick a service
 * by position, by name or by platform; analytics go to every log service. Many calls run inside
 * GuardedCall or GuardedValue, which confine a lookup that throws; elsewhere the exception reaches
 * the caller.
 */
#include "sdk/SDKManager.h"

#include <exception>
#include <stdexcept>

#include "app/ConfigManager.h"
#include "app/JsonUtils.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "sdk/NullSDKInterfaces.h"
#include "sdk/SDKInterfaceDefine.h"
#include "sdk/SDKManagerNew.h"
#include "netfw/SdkText.h"
#include "sdk/providers/PublicPayClass.h"
#include "sdk/realname/RealNameManager.h"

namespace {

std::string RunningPlatformName() { return engine::RuntimePlatformName(engine::Application::platform); }

// A service that does not override GetPlatform answers with the running platform and so passes on
// every one; an empty list hides a service everywhere.
bool OfferedHere(SDKInterfaceBase& s) {
    for (auto p : s.GetPlatform())
        if (p == engine::Application::platform) return true;
    return false;
}

std::string ClassName(const SDKInterfaceBase& s) {
    // typeid on a polymorphic reference gives the dynamic type, so a derived service gets its own
    // class name rather than that of its contract.
    const engine::TypeInfo* t = engine::TypeRegistry::Find(std::type_index(typeid(s)));
    return t ? t->name : std::string(typeid(s).name());
}

template <class T>
std::shared_ptr<T> ByName(const std::vector<std::shared_ptr<T>>& list, const std::string& name,
                          const char* contract) {
    // The first match wins, so of two services with one name the later is unreachable by name. A
    // miss throws instead of returning null, which lets callers chain the call directly.
    for (const auto& s : list)
        if (s && s->m_SDKName == name) return s;
    throw std::runtime_error(std::string("GetSDKService ") + contract + " Exception dont find ->" + name + "<-");
}

template <class T>
bool HasName(const std::vector<std::shared_ptr<T>>& list, const std::string& name) {
    for (const auto& s : list)
        if (s && s->m_SDKName == name) return true;
    return false;
}

template <class T>
std::shared_ptr<T> ByIndex(const std::vector<std::shared_ptr<T>>& list, int index, const char* what) {
    // On an empty list even index 0 throws, which is how a request for the default service fails
    // when none is configured.
    if (index >= 0 && index < static_cast<int>(list.size())) return list[static_cast<size_t>(index)];
    throw std::out_of_range(std::string(what) + " error index->" + std::to_string(index) + " count->" +
                            std::to_string(list.size()));
}

// Creates the entries of one scheme list into `out`; a service of another kind is refused.
template <class T>
void Analyze(const std::vector<SDKConfigData>& entries, std::vector<std::shared_ptr<T>>& out, const char* contract) {
    // Services keep the scheme's order, but a refused entry leaves no gap: if the first of three
    // fails, the second becomes index 0, the one that Login and Pay use when no name is given.
    for (const auto& e : entries) {
        // A bad or unknown entry is skipped; the other services still start.
        engine::GuardedCall(
            [&] {
                auto service = SDKManager::AnalysisConfig(&e);
                // An entry with an empty SDKName yields a NullSDKInterface, which derives from
                // SDKInterfaceBase alone; the cast gives null and the entry is refused here.
                auto typed = std::dynamic_pointer_cast<T>(service);
                if (!typed) throw std::invalid_argument("SDK class ->" + e.SDKName + "<- is not a " + contract);
                out.push_back(typed);
            },
            "SDKManager Init Exception: ");
    }
}

}  // namespace

// ---- Start-up

void SDKManager::Init() {
    if (isInit) return;
    // Set before the work starts, so a start-up that fails or finds no configuration is not
    // repeated by a second Init, and CheckInit passes in those cases as well.
    isInit = true;
    // One guard spans all steps: an exception that leaves one of them skips the steps after it.
    // Failures of a single configured service are caught further in, by Analyze and the InitSDK
    // helpers.
    engine::GuardedCall(
        [&] {
            if (!ConfigManager::GetIsExistConfig(c_ConfigName)) return;
            std::optional<SchemeData> scheme = LoadGameSchemeConfig();
            if (!scheme) throw std::runtime_error("no SDK scheme could be read");
            // Must be set before InitSDK, because InitPay reads it to decide whether to add
            // PublicPayClass.
            s_useNewSDKManager = scheme->UseNewSDKManager;
            if (s_useNewSDKManager) SDKManagerNew::Init();
            engine::Debug::Log("SDKManager Init");
            LoadService(&*scheme);
            InitSDK();
            AutoListenerInit();
            RealNameManager::GetInstance().Init();
        },
        "SDKManager Init Exception: ");
}

std::optional<SchemeData> SDKManager::LoadGameSchemeConfig() {
    if (!ConfigManager::GetIsExistConfig(c_ConfigName)) {
        engine::Debug::Log("LoadGameSchemeConfig null");
        return std::nullopt;
    }
    return engine::GuardedValue(
        [&]() -> std::optional<SchemeData> {
            const std::string content = ConfigManager::GetData(c_ConfigName, c_KeyName).GetString();
            SchemeData data;
            if (!JsonUtils::TryFromJson(data, content)) throw std::runtime_error("the scheme is not a JSON object");
            return data;
        },
        std::optional<SchemeData>(), "LoadGameSchemeConfig error ");
}

void SDKManager::LoadService(const SchemeData* data) {
    s_loginServiceList.clear();
    s_ADServiceList.clear();
    s_payServiceList.clear();
    s_logServiceList.clear();
    s_realNameServiceList.clear();
    s_otherServiceList.clear();
    if (!data) return;
    Analyze(data->LoginScheme, s_loginServiceList, "LoginInterface");
    Analyze(data->ADScheme, s_ADServiceList, "ADInterface");
    Analyze(data->PayScheme, s_payServiceList, "PayInterface");
    Analyze(data->LogScheme, s_logServiceList, "LogInterface");
    Analyze(data->RealNameScheme, s_realNameServiceList, "RealNameInterface");
    Analyze(data->OtherScheme, s_otherServiceList, "OtherSDKInterface");
}

// Turns one configuration entry into a service object, without calling its Init. A name that is
// unknown, has no factory or is not derived from SDKInterfaceBase throws, and the guard in Analyze
// confines that to the one entry.
std::shared_ptr<SDKInterfaceBase> SDKManager::AnalysisConfig(const SDKConfigData* data) {
    if (!data || data->SDKName.empty()) return std::make_shared<NullSDKInterface>();
    const engine::TypeInfo* type = engine::TypeRegistry::Find(data->SDKName);
    const engine::TypeInfo* base = engine::TypeRegistry::Of<SDKInterfaceBase>();
    if (!type || !type->factory || !engine::TypeRegistry::IsDerived(type, base))
        throw std::invalid_argument("SDK class not found: " + data->SDKName);
    // Members absent from the content keep the class's initial values; an
    // empty content creates the service with its initial values.
    engine::ObjectPtr obj = engine::TypeRegistry::Create(type);
    // Blank content is accepted but not parsed, since blank text is not valid JSON; anything else
    // must be a JSON object.
    if (data->SDKContent.find_first_not_of(" \t\r\n") != std::string::npos) {
        auto parsed = JsonUtils::Parse(data->SDKContent);
        if (!parsed.IsObject()) throw std::invalid_argument("SDKContent of " + data->SDKName + " is not a JSON object");
        for (const auto& m : parsed.AsObject()) {
            void* address = nullptr;
            // FindField yields both the field's description and its address inside the new object.
            // A key with no registered field is ignored: {"tips":"x"} for NullSDKInterface sets
            // tips, while a misspelt key changes nothing.
            const engine::FieldInfo* f = engine::TypeRegistry::FindField(type, obj.ptr.get(), m.key, &address);
            if (f) JsonUtils::ChangeJsonDataToObjectByType(*f->type, m.value, address);
        }
    }
    auto service = obj.As<SDKInterfaceBase>();
    if (!service) throw std::invalid_argument("SDK class not created: " + data->SDKName);
    return service;
}

// Names are settled differently by kind. InitSDKList assigns the class name, pay services take
// their store's name in PayInterface::Init, and login services keep what their fields or their own
// Init give them. A lookup by name must use the matching form.
void SDKManager::InitSDK() {
    InitLogin();
    InitSDKList(s_ADServiceList, "ADInterface");
    InitPay();
    InitSDKList(s_logServiceList, "LogInterface");
    InitSDKList(s_otherServiceList, "OtherSDKInterface");
    InitSDKList(s_realNameServiceList, "RealNameInterface");
    InitSDKList(s_shareServiceList, "ShareInterface");
}

template <class L>
void SDKManager::InitSDKList(L& list, const char* contractName) {
    for (auto& s : list) {
        engine::GuardedCall(
            [&] {
                // Assigned before Init, so a service's own Init can still replace the name. It
                // also overwrites any m_SDKName set earlier.
                s->m_SDKName = ClassName(*s);
                s->Init();
            },
            std::string("Init ") + contractName + " SDK Exception:\n");
    }
}

void SDKManager::InitLogin() {
    for (auto& s : s_loginServiceList) {
        engine::GuardedCall([&] { s->Init(); }, "Init LoginInterface SDK Exception:\n");
    }
}

void SDKManager::InitPay() {
    for (auto& s : s_payServiceList) {
        engine::GuardedCall([&] { s->Init(); }, "Init PayInterface SDK Exception:\n", " " + s->m_SDKName);
    }
    // Appended after the configured services, so it becomes index 0 only when there are none. Its
    // Init has no guard of its own: an exception there ends the start-up. The lookups of
    // "PublicPayClass" below need its m_SDKName to hold that text.
    if (s_useNewSDKManager) {
        auto pub = std::make_shared<PublicPayClass>();
        pub->Init();
        s_payServiceList.push_back(pub);
    }
}

// The isInit test in Init keeps this to one registration; a second one could log each purchase
// twice.
void SDKManager::AutoListenerInit() { s_payCallBack.Add(&SDKManager::OnPayCallBackListener); }

// Hears the pay outcomes raised through s_payCallBack and forwards the successful ones to
// analytics. The count is fixed at 1 and the store's name serves as the payment argument; a failed
// purchase leaves only the debug line.
void SDKManager::OnPayCallBackListener(const OnPayInfo& info) {
    engine::Debug::Log("自动上报支付 success >" + sdktext::BoolText(info.isSuccess) + "<");
    if (info.isSuccess) LogPay(info.orderID, info.goodsId, 1, info.price, info.currency, sdktext::Name(info.storeName));
}

void SDKManager::ExtraInit(SDKType type, const std::optional<std::string>& sdkName, const std::string& tag) {
    // No name means every service of the type, each guarded on its own. An empty string is a name,
    // not an absence, and is looked up as such. With a name the call is unguarded, so a miss
    // throws to the caller.
    if (!sdkName) {
        auto all = [&](auto& list) {
            for (auto& s : list) {
                engine::GuardedCall([&] { s->ExtraInit(tag); }, "AllExtraInit Exception " + s->m_SDKName + " ");
            }
        };
        switch (type) {
            case SDKType::Log: all(s_logServiceList); break;
            case SDKType::Login: all(s_loginServiceList); break;
            case SDKType::AD: all(s_ADServiceList); break;
            case SDKType::Pay: all(s_payServiceList); break;
            case SDKType::RealName: all(s_realNameServiceList); break;
            case SDKType::Other: all(s_otherServiceList); break;
        }
        return;
    }
    switch (type) {
        case SDKType::Log: GetLogService(*sdkName)->ExtraInit(tag); break;
        case SDKType::Login: GetLoginService(*sdkName)->ExtraInit(tag); break;
        case SDKType::AD: GetADService(*sdkName)->ExtraInit(tag); break;
        case SDKType::Pay: GetPayService(*sdkName)->ExtraInit(tag); break;
        case SDKType::RealName: GetRealNameService(*sdkName)->ExtraInit(tag); break;
        case SDKType::Other: GetOtherService(*sdkName)->ExtraInit(tag); break;
    }
}

// ---- Lookups

std::shared_ptr<LoginInterface> SDKManager::GetLoginService(const std::string& n) {
    return ByName(s_loginServiceList, n, "LoginInterface");
}
std::shared_ptr<PayInterface> SDKManager::GetPayService(const std::string& n) {
    return ByName(s_payServiceList, n, "PayInterface");
}
std::shared_ptr<ADInterface> SDKManager::GetADService(const std::string& n) {
    return ByName(s_ADServiceList, n, "ADInterface");
}
std::shared_ptr<LogInterface> SDKManager::GetLogService(const std::string& n) {
    return ByName(s_logServiceList, n, "LogInterface");
}
std::shared_ptr<OtherSDKInterface> SDKManager::GetOtherService(const std::string& n) {
    return ByName(s_otherServiceList, n, "OtherSDKInterface");
}
std::shared_ptr<RealNameInterface> SDKManager::GetRealNameService(const std::string& n) {
    return ByName(s_realNameServiceList, n, "RealNameInterface");
}
std::shared_ptr<LoginInterface> SDKManager::GetLoginService(int i) {
    return ByIndex(s_loginServiceList, i, "GetLoginService");
}
std::shared_ptr<PayInterface> SDKManager::GetPayService(int i) { return ByIndex(s_payServiceList, i, "GetPayService"); }
std::shared_ptr<ADInterface> SDKManager::GetADService(int i) { return ByIndex(s_ADServiceList, i, "GetADService"); }
std::shared_ptr<LogInterface> SDKManager::GetLogService(int i) { return ByIndex(s_logServiceList, i, "GetLogService"); }
std::shared_ptr<OtherSDKInterface> SDKManager::GetOtherService(int i) {
    return ByIndex(s_otherServiceList, i, "GetOtherService");
}
std::shared_ptr<RealNameInterface> SDKManager::GetRealNameService(int i) {
    return ByIndex(s_realNameServiceList, i, "GetRealNameService");
}

bool SDKManager::GetHasPayService(const std::string& name) { return HasName(s_payServiceList, name); }

bool SDKManager::IsSDKExist(const std::string& name) {
    bool found = HasName(s_loginServiceList, name) || HasName(s_ADServiceList, name) ||
                 HasName(s_payServiceList, name) || HasName(s_logServiceList, name) ||
                 HasName(s_otherServiceList, name);
    if (s_useNewSDKManager) SDKManagerNew::IsSDKExist(name);  // asked; its answer is not used
    return found;
}

void SDKManager::CheckInit() {
    // Analytics calls run this outside their guards, so logging before Init throws to the caller
    // instead of losing the event unnoticed.
    if (!isInit) throw std::logic_error("SDKManager not init !");
}

// ---- Login

void SDKManager::Login(const std::string& tag) {
    engine::GuardedCall(
        [&] {
            if (s_useNewSDKManager)
                SDKManagerNew::Login();
            else
                GetLoginService(0)->Login(tag);
        },
        "SDKManager Login Exception: ");
}

void SDKManager::LoginBySDKName(const std::string& SDKName, const std::string& tag) {
    engine::GuardedCall(
        [&] {
            // The two routes exclude each other: with the bridge in use the local login services
            // are not consulted, even if some are configured.
            if (s_useNewSDKManager)
                SDKManagerNew::Login(SDKName, tag);
            else
                GetLoginService(SDKName)->Login(tag);
        },
        "SDKManager Login Exception: " + SDKName + "===");
}

void SDKManager::LoginOut(const std::string& SDKName, const std::string& tag) {
    engine::GuardedCall(
        [&] {
            if (s_useNewSDKManager)
                SDKManagerNew::LoginOut(SDKName, tag);
            else
                GetLoginService(SDKName)->LoginOut(tag);
        },
        "SDKManager Login Exception: " + SDKName + "===");
}

void SDKManager::LoginByPlatform(LoginPlatform platform, const std::string& tag) {
    engine::GuardedCall(
        [&] {
            // Here local services come first and the bridge is only the fallback, unlike in Login
            // and LoginBySDKName. The first service offered on this platform with the wanted login
            // platform gets the request. A service that overrides neither query counts as Tourist
            // everywhere.
            for (auto& s : s_loginServiceList) {
                if (OfferedHere(*s) && s->GetLoginPlatform() == platform) {
                    s->Login(tag);
                    return;
                }
            }
            if (s_useNewSDKManager) {
                engine::Debug::LogWarning(sdktext::Name(platform));
                SDKManagerNew::Login(sdktext::Name(platform), tag);
            } else {
                engine::Debug::LogError("SDKManager Login dont find class by platform:" + RunningPlatformName() +
                                        " loginPlatform:" + sdktext::Name(platform));
            }
        },
        "SDKManager Login Exception: ");
}

std::vector<LoginPlatform> SDKManager::GetSupportLoginPlatform() {
    // Declared outside the guard so that an exception midway still returns what was collected.
    std::vector<LoginPlatform> out;
    engine::GuardedCall(
        [&] {
            for (auto& s : s_loginServiceList)
                if (OfferedHere(*s)) out.push_back(s->GetLoginPlatform());
            if (s_useNewSDKManager) {
                // Bridge platforms follow the local ones and are added only if new: local
                // {Tourist} and bridge {Tourist, X} give {Tourist, X}.
                for (auto p : SDKManagerNew::GetSupportLoginPlatform())
                    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
            }
            if (out.empty())
                engine::Debug::LogError("SDKManager Login dont find class by platform:" + RunningPlatformName() +
                                        " please check config");
        },
        "SDKManager Login Exception: ");
    return out;
}

std::vector<std::string> SDKManager::GetLoginPlatformsBySDKTool(const std::vector<std::string>& defaultValue) {
    // The channel property is consulted only on Android outside the editor; elsewhere the caller's
    // list comes back unchanged. A value of "A|B" is split into "A" and "B".
    if (engine::Application::isEditor() || engine::Application::platform != engine::RuntimePlatform::Android)
        return defaultValue;
    const std::string value = GetProperties("LoginPlatform", "");
    if (value.empty()) return defaultValue;
    return sdktext::Split(value, '|');
}

// ---- Payment

void SDKManager::PayThroughBridge(const std::string& storeName, const PayInfo& payInfo) {
    // Stores for which GetPrePay is false go straight to the bridge; the others go through the
    // PublicPayClass service that InitPay adds in this mode. If it is absent, the lookup throws
    // inside the guard.
    if (!SDKManagerNew::GetPrePay(storeName)) {
        SDKManagerNew::Pay(payInfo);
        return;
    }
    engine::GuardedCall([&] { GetPayService("PublicPayClass")->Pay(payInfo); }, "SDKManager PublicPayClass Exception: ");
}

namespace {
// A purchase that reaches no pay service still gets an outcome.
void ReportNotConfigured(const PayInfo& payInfo) {
    OnPayInfo info(payInfo, false, StoreName::None);
    info.error = "支付SDK 没有配置！ ";
    if (SDKManager::s_payCallBack) SDKManager::s_payCallBack.Invoke(info);
}
}  // namespace

void SDKManager::Pay(const PayInfo& payInfo) {
    // Any local service takes precedence, and it is the first one that gets the request;
    // payInfo.storeName affects the routing only on the bridge path below.
    if (!s_payServiceList.empty()) {
        engine::GuardedCall([&] { GetPayService(0)->Pay(payInfo); }, "SDKManager Pay Exception: ");
        return;
    }
    if (!s_useNewSDKManager) {
        engine::Debug::Log("支付SDK 没有配置！ ");
        ReportNotConfigured(payInfo);
        return;
    }
    PayThroughBridge(payInfo.storeName, payInfo);
}

void SDKManager::Pay(const std::string& SDKName, const PayInfo& payInfo) {
    // Unlike the form without a name, a miss here does not fall to service 0: the purchase is
    // reported as not configured or goes to the bridge, where SDKName, not payInfo.storeName, is
    // the name passed to GetPrePay.
    const bool has = GetHasPayService(SDKName);
    engine::Debug::Log("Pay  SDKname " + SDKName + " GetHasSDKService " + sdktext::BoolText(has));
    if (has) {
        engine::GuardedCall([&] { GetPayService(SDKName)->Pay(payInfo); }, "SDKManager Pay Exception: ");
        return;
    }
    if (!s_useNewSDKManager) {
        engine::Debug::LogError("支付SDK 没有配置！ ");
        ReportNotConfigured(payInfo);
        return;
    }
    PayThroughBridge(SDKName, payInfo);
}

void SDKManager::ConfirmPay(const std::string& SDKName, const std::string& goodID, const std::string& tag) {
    engine::GuardedCall(
        [&] {
            // PublicPayClass stands in for stores without a service of their own, so the requested
            // SDKName is passed along as the store name; otherwise the call would not say which
            // store is meant.
            auto s = GetHasPayService(SDKName) ? GetPayService(SDKName) : GetPayService("PublicPayClass");
            s->ConfirmPay(goodID, tag, SDKName);
        },
        "SDKManager Pay Exception: ");
}

std::shared_ptr<LocalizedGoodsInfo> SDKManager::GetGoodsInfo(const std::string& goodsID, const std::string&) {
    // Null can mean an unknown goods ID as well as no pay service, because the guard's fallback is
    // null too.
    return engine::GuardedValue([&] { return GetPayService(0)->GetGoodsInfo(goodsID); },
                                std::shared_ptr<LocalizedGoodsInfo>(), "SDKManager GetGoodsInfo Exception: ");
}

std::shared_ptr<LocalizedGoodsInfo> SDKManager::GetGoodsInfo(const std::string& SDKName, const std::string& goodsID,
                                                             const std::string&) {
    // Same order of choice as in Pay by name. The lambda spells out its return type because a bare
    // nullptr and a shared_ptr would not deduce to one type.
    return engine::GuardedValue(
        [&]() -> std::shared_ptr<LocalizedGoodsInfo> {
            if (GetHasPayService(SDKName)) return GetPayService(SDKName)->GetGoodsInfo(goodsID);
            if (!s_useNewSDKManager) {
                engine::Debug::LogError("支付SDK 没有配置！ ");
                return nullptr;
            }
            return GetPayService("PublicPayClass")->GetGoodsInfo(goodsID);
        },
        std::shared_ptr<LocalizedGoodsInfo>(), "SDKManager GetGoodsInfo Exception: ");
}

std::vector<std::shared_ptr<LocalizedGoodsInfo>> SDKManager::GetAllGoodsInfo(const std::string&) {
    return engine::GuardedValue([&] { return GetPayService(0)->GetAllGoodsInfo(); },
                                std::vector<std::shared_ptr<LocalizedGoodsInfo>>(), "SDKManager GetGoodsInfo Exception: ");
}

std::vector<std::shared_ptr<LocalizedGoodsInfo>> SDKManager::GetAllGoodsInfo(const std::string& SDKName,
                                                                             const std::string&) {
    return engine::GuardedValue([&] { return GetPayService(SDKName)->GetAllGoodsInfo(); },
                                std::vector<std::shared_ptr<LocalizedGoodsInfo>>(), "SDKManager GetGoodsInfo Exception: ");
}

bool SDKManager::GetPrePay(const std::string& SDKName) { return SDKManagerNew::GetPrePay(SDKName); }
bool SDKManager::GetReSendPay(const std::string& SDKName) { return SDKManagerNew::GetReSendPay(SDKName); }

std::vector<std::shared_ptr<PayPlatformInfo>> SDKManager::GetAllPayPlatformInfos() {
    // The first answer is kept until ResetForTests. A call made before Init has filled and named
    // the pay services would therefore fix a list built without them; later property changes are
    // not seen either.
    if (allPayPlatformInfos) return *allPayPlatformInfos;
    std::string defaultValue;
    if (s_payServiceList.empty()) {
        defaultValue = "None";
    } else {
        for (const auto& s : s_payServiceList) {
            // The shared class is left out of the default, which lists the other services by name:
            // two called A and B give "A|B".
            if (std::dynamic_pointer_cast<PublicPayClass>(s)) continue;
            if (!defaultValue.empty()) defaultValue += "|";
            defaultValue += s->m_SDKName;
            engine::Debug::LogWarning(defaultValue + " " + ClassName(*s));
        }
    }
    const std::string value = GetProperties("StoreName", defaultValue);
    engine::Debug::Log("payPlatformValueFromSDK:" + value + " defaultValue:" + defaultValue + "==" +
                       std::to_string(s_payServiceList.size()));
    allPayPlatformInfos = PayPlatformInfo::GetAllPayPlatform(value);
    return *allPayPlatformInfos;
}

bool SDKManager::IncludeThePayPlatform(StoreName storeName) {
    const std::string name = sdktext::Name(storeName);
    for (const auto& p : GetAllPayPlatformInfos()) {
        if (p->SDKName == name) {
            engine::Debug::Log("IncludeThePayPlatform:" + name);
            return true;
        }
    }
    return false;
}

// ---- Adverts

std::string SDKManager::GetNowADSDKName() {
    std::string name = GetProperties("ADPlatform", "");
    if (name.empty() && !s_ADServiceList.empty()) name = s_ADServiceList[0]->m_SDKName;
    return name;
}

void SDKManager::LoadAD(ADType t, const std::string& tag) { LoadAD(GetProperties("ADPlatform", ""), t, tag); }
void SDKManager::PlayAD(ADType t, const std::string& tag) { PlayAD(GetProperties("ADPlatform", ""), t, tag); }
void SDKManager::CloseAD(ADType t, const std::string& tag) { CloseAD(GetProperties("ADPlatform", ""), t, tag); }
bool SDKManager::ADIsLoaded(ADType t, const std::string& tag) {
    return ADIsLoaded(GetProperties("ADPlatform", ""), t, tag);
}

namespace {
std::shared_ptr<ADInterface> AdvertService(const std::string& name) {
    // An empty name stands for the first service. A name that matches nothing gives null rather
    // than that first service, and null rather than an exception, so callers can turn to the
    // bridge.
    if (name.empty() && !SDKManager::s_ADServiceList.empty()) return SDKManager::s_ADServiceList[0];
    for (const auto& s : SDKManager::s_ADServiceList)
        if (s->m_SDKName == name) return s;
    return nullptr;
}
}  // namespace

void SDKManager::LoadAD(const std::string& SDKName, ADType adType, const std::string& tag) {
    // The shared_ptr copy keeps the service alive through the call even if the list is changed
    // meanwhile.
    if (auto s = AdvertService(SDKName)) {
        engine::GuardedCall([&] { s->LoadAD(adType, tag); });
    } else if (s_useNewSDKManager) {
        SDKManagerNew::LoadAD(SDKName, adType, tag);
    } else {
        engine::Debug::LogError("广告SDK 没有配置！ ");
    }
}

void SDKManager::PlayAD(const std::string& SDKName, ADType adType, const std::string& tag) {
    engine::GuardedCall(
        [&] {
            engine::Debug::LogWarning("======PlayAD==" + SDKName + "===adType==" + sdktext::Name(adType) + "===" + tag);
            if (auto s = AdvertService(SDKName))
                s->PlayAD(adType, tag);
            else if (s_useNewSDKManager)
                SDKManagerNew::PlayAD(SDKName, adType, tag);
            else
                engine::Debug::LogError("SDKManager PlayAD Not find: " + SDKName);
        },
        "SDKManager PlayAD Exception: ");
}

void SDKManager::CloseAD(const std::string& SDKName, ADType adType, const std::string& tag) {
    if (auto s = AdvertService(SDKName))
        s->CloseAD(adType, tag);
    else if (s_useNewSDKManager)
        SDKManagerNew::CloseAD(SDKName, adType, tag);
    else
        engine::Debug::LogError("SDKManager CloseAD Not find: " + SDKName);
}

bool SDKManager::ADIsLoaded(const std::string& SDKName, ADType adType, const std::string& tag) {
    // False covers three cases: not loaded, no such service, and an exception. ADInterface's
    // default IsLoaded returns true, so a provider without its own check reports every advert as
    // ready.
    return engine::GuardedValue(
        [&] {
            if (auto s = AdvertService(SDKName)) return s->IsLoaded(adType, tag);
            if (s_useNewSDKManager) return SDKManagerNew::ADIsLoaded(SDKName, adType, tag);
            engine::Debug::LogError("SDKManager ADIsLoaded Not find: " + SDKName);
            return false;
        },
        false, "SDKManager ADIsLoaded Exception: ");
}

// ---- Analytics

namespace {
// Hands one event to all log services in order. Each has its own guard, so a provider that throws
// does not keep the event from those after it.
template <class F>
void EachLogService(const char* prefix, F&& call) {
    for (auto& s : SDKManager::s_logServiceList) engine::GuardedCall([&] { call(*s); }, prefix);
}
}  // namespace

void SDKManager::Log(const std::string& eventID, const EventMap& data) {
    // Analytics differ from the other request kinds in using both routes: the bridge first when it
    // is enabled, then every local log service. The methods below follow the same pattern, so a
    // new event kind needs all three steps.
    CheckInit();
    if (s_useNewSDKManager) SDKManagerNew::Log(eventID, data);
    EachLogService("SDKManager Log Exception: ", [&](LogInterface& s) { s.Log(eventID, data); });
}

void SDKManager::LogLogin(const std::string& accountID, const EventMap& data) {
    CheckInit();
    if (s_useNewSDKManager) SDKManagerNew::LogLogin(accountID, data);
    EachLogService("SDKManager LogLogin Exception: ", [&](LogInterface& s) { s.LogLogin(accountID, data); });
}

void SDKManager::LogLoginOut(const std::string& accountID) {
    CheckInit();
    if (s_useNewSDKManager) SDKManagerNew::LogLoginOut(accountID);
    EachLogService("SDKManager LogLoginOut Exception: ", [&](LogInterface& s) { s.LogLoginOut(accountID); });
}

void SDKManager::LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                        const std::string& currency, const std::string& payment) {
    // Successful purchases already arrive here through OnPayCallBackListener. Calling LogPay for
    // them again from another pay listener would report the same order twice.
    CheckInit();
    if (s_useNewSDKManager) SDKManagerNew::LogPay(orderID, goodsID, count, price, currency, payment);
    EachLogService("SDKManager LogPay Exception: ",
                   [&](LogInterface& s) { s.LogPay(orderID, goodsID, count, price, currency, payment); });
}

void SDKManager::LogPaySuccess(const std::string& orderID) {
    CheckInit();
    if (s_useNewSDKManager) SDKManagerNew::LogPaySuccess(orderID);
    EachLogService("SDKManager LogPaySuccess Exception: ", [&](LogInterface& s) { s.LogPaySuccess(orderID); });
}

void SDKManager::LogRewardVirtualCurrency(float count, const std::string& reason) {
    CheckInit();
    if (s_useNewSDKManager) SDKManagerNew::LogRewardVirtualCurrency(count, reason);
    EachLogService("SDKManager RewardVirtualCurrency Exception: ",
                   [&](LogInterface& s) { s.LogRewardVirtualCurrency(count, reason); });
}

void SDKManager::LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price) {
    CheckInit();
    if (s_useNewSDKManager) SDKManagerNew::LogPurchaseVirtualCurrency(goodsID, num, price);
    EachLogService("SDKManager PurchaseVirtualCurrency Exception: ",
                   [&](LogInterface& s) { s.LogPurchaseVirtualCurrency(goodsID, num, price); });
}

void SDKManager::LogUseItem(const std::string& goodsID, int num) {
    CheckInit();
    if (s_useNewSDKManager) SDKManagerNew::LogUseItem(goodsID, num);
    EachLogService("SDKManager LogUseItem Exception: ", [&](LogInterface& s) { s.LogUseItem(goodsID, num); });
}

// ---- Real-name

namespace {
// Service 0, else the bridge, else the "not configured" default.
template <class R, class Local, class Bridge>
R RealName(const char* prefix, R def, Local&& local, Bridge&& bridge) {
    // A local service shuts out the bridge, even when it throws: the guard then returns def. Only
    // element 0 is asked, so further real-name services receive no requests here. The bridge call
    // itself is not guarded.
    if (!SDKManager::s_realNameServiceList.empty()) {
        return engine::GuardedValue([&] { return local(*SDKManager::s_realNameServiceList[0]); }, def, prefix);
    }
    if (SDKManager::s_useNewSDKManager) return bridge();
    engine::Debug::Log("realName SDK 没有配置！ ");
    return def;
}
}  // namespace

void SDKManager::RealNameLogin(const std::string& userID, const std::string& n, const std::string& tag) {
    // The helper returns a value, so void operations are written as (call, 0): the comma operator
    // discards the void result and supplies an int, which is then ignored.
    RealName<int>("SDKManager RealNameLogin Exception: ", 0,
                  [&](RealNameInterface& s) { return s.OnLogin(userID), 0; },
                  [&] { return SDKManagerNew::RealNameOnLogin(userID, n, tag), 0; });
}

void SDKManager::RealNameLogout(const std::string& n, const std::string& tag) {
    RealName<int>("SDKManager RealNameLogout Exception: ", 0, [&](RealNameInterface& s) { return s.OnLogout(), 0; },
                  [&] { return SDKManagerNew::RealNameOnLogout(n, tag), 0; });
}

RealNameStatus SDKManager::GetRealNameType(const std::string& n, const std::string& tag) {
    // NotNeed, like true in IsAdult and -1 in GetTodayOnlineTime, repeats the default of
    // RealNameInterface, so a missing service and one that overrides nothing give the same answer.
    return RealName<RealNameStatus>(
        "SDKManager GetRealNameType Exception: ", RealNameStatus::NotNeed,
        [&](RealNameInterface& s) { return s.GetRealNameType(); },
        [&] { return SDKManagerNew::GetRealNameType(n, tag); });
}

bool SDKManager::IsAdult(const std::string& n, const std::string& tag) {
    return RealName<bool>("SDKManager IsAdult Exception: ", true, [&](RealNameInterface& s) { return s.IsAdult(); },
                          [&] { return SDKManagerNew::IsAdult(n, tag); });
}

int SDKManager::GetTodayOnlineTime(const std::string& n, const std::string& tag) {
    return RealName<int>("SDKManager GetTodayOnlineTime Exception: ", -1,
                         [&](RealNameInterface& s) { return s.GetTodayOnlineTime(); },
                         [&] { return SDKManagerNew::GetTodayOnlineTime(n, tag); });
}

void SDKManager::StartRealNameAttestation(const std::string& n, const std::string& tag) {
    RealName<int>("SDKManager StartRealNameAttestation Exception: ", 0,
                  [&](RealNameInterface& s) { return s.StartRealNameAttestation(), 0; },
                  [&] { return SDKManagerNew::StartRealNameAttestation(n, tag), 0; });
}

void SDKManager::CheckPayLimit(int payAmount, const std::string& n, const std::string& tag) {
    // The verdict is not a return value. RealNameInterface's default raises s_payLimitCallBack
    // with false, meaning no limit, and the unchanged amount.
    RealName<int>("SDKManager CheckPayLimit Exception: ", 0,
                  [&](RealNameInterface& s) { return s.CheckPayLimit(payAmount), 0; },
                  [&] { return SDKManagerNew::CheckPayLimit(payAmount, n, tag), 0; });
}

void SDKManager::LogPayAmount(int payAmount, const std::string& n, const std::string& tag) {
    RealName<int>("", 0, [&](RealNameInterface& s) { return s.LogPayAmount(payAmount), 0; },
                  [&] { return SDKManagerNew::LogPayAmount(payAmount, n, tag), 0; });
}

// ---- Other

void SDKManager::Share(const std::string&, const std::string&) {}
// These three go to the bridge whatever s_useNewSDKManager says.
void SDKManager::ToClipboard(const std::string& content) { SDKManagerNew::ToClipboard(content); }
void SDKManager::DownloadApk(const std::string& url) { SDKManagerNew::DownloadApk(url); }
void SDKManager::GetAPKSize(const std::string& url) { SDKManagerNew::GetAPKSize(url); }

void SDKManager::QuitApplication() {
    engine::Debug::Log("QuitApplication");
    if (engine::Application::platform == engine::RuntimePlatform::Android)
        SDKManagerNew::QuitApplication();
    else
        engine::Application::Quit();
}

void SDKManager::AddOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack) {
    // operator[] creates the entry on first use. With the bridge enabled the listener is
    // registered in both places, so removal has to reach both; RemoveOtherCallBackListener does so
    // under the same flag.
    s_callBackDict[functionName].Add(callBack);
    if (s_useNewSDKManager) SDKManagerNew::AddOtherCallBackListener(functionName, callBack);
}

void SDKManager::RemoveOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack) {
    auto it = s_callBackDict.find(functionName);
    if (it != s_callBackDict.end())
        it->second.Remove(callBack);
    else
        engine::Debug::LogError("RemoveOtherCallBackListener 不存在的 function Name ->" + functionName + "<-");
    if (s_useNewSDKManager) SDKManagerNew::RemoveOtherCallBackListener(functionName, callBack);
}

// ---- Properties

std::string SDKManager::GetProperties(const std::string& key, const std::string& defaultValue) {
    // The bridge is asked for the channel property, with the value stored by SetProperties as its
    // default, or the caller's default if none is stored. With "A" stored and "B" passed, the
    // bridge receives "A" as default.
    return SDKManagerNew::GetProperties(SDKInterfaceDefine::PropertiesFile_Channel, key,
                                        GetPropertiesFromLocal(key, defaultValue));
}

std::string SDKManager::GetProperties(const std::string& properties, const std::string& key,
                                      const std::string& defaultValue) {
    // Names its own property file and bypasses propertiesNoRepackage, so values from SetProperties
    // are not passed on here.
    return SDKManagerNew::GetProperties(properties, key, defaultValue);
}

void SDKManager::SetProperties(const std::string& key, const std::string& value) { propertiesNoRepackage[key] = value; }
void SDKManager::SetPropertiesFromLocal(const std::string& key, const std::string& value) {
    propertiesNoRepackage[key] = value;
}
std::string SDKManager::GetPropertiesFromLocal(const std::string& key, const std::string& defaultValue) {
    // find, not operator[], so a query adds nothing to the map. A stored empty string counts as a
    // value and is returned instead of the default.
    auto it = propertiesNoRepackage.find(key);
    return it == propertiesNoRepackage.end() ? defaultValue : it->second;
}

// Puts the static state changed by the methods above back to its start, so Init can run again. A
// new static needs a line here, or one test's state leaks into the next. Clearing s_payCallBack
// matters because the next Init adds OnPayCallBackListener again.
void SDKManager::ResetForTests() {
    isInit = false;
    UserID.clear();
    s_loginServiceList.clear();
    s_payServiceList.clear();
    s_ADServiceList.clear();
    s_logServiceList.clear();
    s_shareServiceList.clear();
    s_otherServiceList.clear();
    s_realNameServiceList.clear();
    s_payCallBack.Clear();
    s_adCallBack.Clear();
    s_goodsInfoCallBack.Clear();
    s_realNameCallBack.Clear();
    s_payLimitCallBack.Clear();
    s_RealNameLogoutCallBack.Clear();
    s_callBackDict.clear();
    s_useNewSDKManager = false;
    LoginCallBack.Clear();
    allPayPlatformInfos.reset();
    propertiesNoRepackage.clear();
    SDKManagerNew::ResetForTests();
    RealNameManager::ResetForTests();
}
