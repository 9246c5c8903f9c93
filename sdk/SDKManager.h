#pragma once
// The static facade through which the rest of the system reaches platform
// services: login, payment, adverts, analytics, real-name checks, other calls
// and channel properties. Main thread only; no locks.
//
// Registry half: Init reads the scheme from the keyed JSON configuration
// "SDKConfig_Android" (entry "SDKInfo"), creates one service per entry by
// class name through the type registry (any class registered later joins),
// sorts them into typed lists, initialises them and decides whether the
// native bridge is on. Facade half: each operation routes to a local service,
// else to the bridge when it is on, else to its "not configured" answer; a
// service's failure is logged with the operation's fixed prefix and the
// default is answered.
//
// Contents: state and callbacks; start-up; lookups; login; payment; adverts;
// analytics; real-name; other; properties.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/TypeRegistry.h"
#include "netfw/SDKCallBacks.h"
#include "sdk/SDKInterfaces.h"
#include "sdk/SchemeData.h"

class PublicPayClass;

class SDKManager {
public:
    static constexpr const char* c_ConfigName = "SDKConfig_Android";
    static constexpr const char* c_KeyName = "SDKInfo";

    // ---- State (static initialisation: nothing started, all lists empty)
    static inline bool isInit = false;  // set before the work: a failed start-up is not repeated
    static inline std::string UserID;   // the logged-in user id (written by the login controller)

    static inline std::vector<std::shared_ptr<LoginInterface>> s_loginServiceList;
    static inline std::vector<std::shared_ptr<PayInterface>> s_payServiceList;
    static inline std::vector<std::shared_ptr<ADInterface>> s_ADServiceList;
    static inline std::vector<std::shared_ptr<LogInterface>> s_logServiceList;
    static inline std::vector<std::shared_ptr<ShareInterface>> s_shareServiceList;  // nothing fills it
    static inline std::vector<std::shared_ptr<OtherSDKInterface>> s_otherServiceList;
    static inline std::vector<std::shared_ptr<RealNameInterface>> s_realNameServiceList;

    static inline PayCallBack s_payCallBack;
    static inline ADCallBack s_adCallBack;
    static inline GoodsInfoCallBack s_goodsInfoCallBack;
    static inline RealNameCallBack s_realNameCallBack;
    static inline PayLimitCallBack s_payLimitCallBack;
    static inline RealNameLogoutCallBack s_RealNameLogoutCallBack;
    static inline std::map<std::string, OtherCallBack> s_callBackDict;
    static inline bool s_useNewSDKManager = false;  // the native bridge is on
    static inline LoginCallBackT LoginCallBack;
    static inline std::optional<std::vector<std::shared_ptr<PayPlatformInfo>>> allPayPlatformInfos;
    static inline std::map<std::string, std::string> propertiesNoRepackage;

    // ---- Start-up
    // Runs once; failures are logged "SDKManager Init Exception: " + text, never thrown.
    static void Init();
    static std::optional<SchemeData> LoadGameSchemeConfig();
    static void LoadService(const SchemeData* data);
    // One service object; throws for an unknown class name.
    static std::shared_ptr<SDKInterfaceBase> AnalysisConfig(const SDKConfigData* data);
    static void InitSDK();
    static void AutoListenerInit();
    static void OnPayCallBackListener(const OnPayInfo& info);
    // Second-stage set-up: every service of the kind (empty name) or the named one.
    static void ExtraInit(SDKType type, const std::optional<std::string>& sdkName, const std::string& tag);

    // ---- Lookups (throw with the messages the facade logs)
    static std::shared_ptr<LoginInterface> GetLoginService(const std::string& name);
    static std::shared_ptr<PayInterface> GetPayService(const std::string& name);
    static std::shared_ptr<ADInterface> GetADService(const std::string& name);
    static std::shared_ptr<LogInterface> GetLogService(const std::string& name);
    static std::shared_ptr<OtherSDKInterface> GetOtherService(const std::string& name);
    static std::shared_ptr<RealNameInterface> GetRealNameService(const std::string& name);
    static std::shared_ptr<LoginInterface> GetLoginService(int index);
    static std::shared_ptr<PayInterface> GetPayService(int index);
    static std::shared_ptr<ADInterface> GetADService(int index);
    static std::shared_ptr<LogInterface> GetLogService(int index);
    static std::shared_ptr<OtherSDKInterface> GetOtherService(int index);
    static std::shared_ptr<RealNameInterface> GetRealNameService(int index);
    // By the class's name (generic forms of the by-name lookups).
    template <class T>
    static std::shared_ptr<T> GetLoginService() { return std::dynamic_pointer_cast<T>(GetLoginService(NameOf<T>())); }
    template <class T>
    static std::shared_ptr<T> GetPayService() { return std::dynamic_pointer_cast<T>(GetPayService(NameOf<T>())); }
    template <class T>
    static std::shared_ptr<T> GetADService() { return std::dynamic_pointer_cast<T>(GetADService(NameOf<T>())); }
    template <class T>
    static std::shared_ptr<T> GetLogService() { return std::dynamic_pointer_cast<T>(GetLogService(NameOf<T>())); }
    template <class T>
    static std::shared_ptr<T> GetOtherService() { return std::dynamic_pointer_cast<T>(GetOtherService(NameOf<T>())); }
    static bool GetHasPayService(const std::string& name);
    static bool IsSDKExist(const std::string& name);
    // Throws "SDKManager not init !" before start-up.
    static void CheckInit();

    // ---- Login
    static void Login(const std::string& tag);
    static void LoginBySDKName(const std::string& SDKName, const std::string& tag);
    static void LoginByPlatform(LoginPlatform platform, const std::string& tag);
    static void LoginOut(const std::string& SDKName, const std::string& tag);
    static std::vector<LoginPlatform> GetSupportLoginPlatform();
    static std::vector<std::string> GetLoginPlatformsBySDKTool(const std::vector<std::string>& defaultValue);

    // ---- Payment
    static void Pay(const PayInfo& payInfo);
    static void Pay(const std::string& SDKName, const PayInfo& payInfo);
    static void ConfirmPay(const std::string& SDKName, const std::string& goodID, const std::string& tag);
    static std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID, const std::string& tag);
    static std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& SDKName, const std::string& goodsID,
                                                            const std::string& tag);
    static std::vector<std::shared_ptr<LocalizedGoodsInfo>> GetAllGoodsInfo(const std::string& tag);
    static std::vector<std::shared_ptr<LocalizedGoodsInfo>> GetAllGoodsInfo(const std::string& SDKName,
                                                                            const std::string& tag);
    static bool GetPrePay(const std::string& SDKName);
    static bool GetReSendPay(const std::string& SDKName);
    static std::vector<std::shared_ptr<PayPlatformInfo>> GetAllPayPlatformInfos();
    static bool IncludeThePayPlatform(StoreName storeName);

    // ---- Adverts
    static std::string GetNowADSDKName();
    static void LoadAD(ADType adType, const std::string& tag);
    static void PlayAD(ADType adType, const std::string& tag);
    static void CloseAD(ADType adType, const std::string& tag);
    static bool ADIsLoaded(ADType adType, const std::string& tag);
    static void LoadAD(const std::string& SDKName, ADType adType, const std::string& tag);
    static void PlayAD(const std::string& SDKName, ADType adType, const std::string& tag);
    static void CloseAD(const std::string& SDKName, ADType adType, const std::string& tag);
    static bool ADIsLoaded(const std::string& SDKName, ADType adType, const std::string& tag);

    // ---- Analytics (throw "SDKManager not init !" before start-up)
    static void Log(const std::string& eventID, const StringMap& data);
    static void LogLogin(const std::string& accountID, const StringMap& data);
    static void LogLoginOut(const std::string& accountID);
    static void LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                       const std::string& currency, const std::string& payment);
    static void LogPaySuccess(const std::string& orderID);
    static void LogRewardVirtualCurrency(float count, const std::string& reason);
    static void LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price);
    static void LogUseItem(const std::string& goodsID, int num);

    // ---- Real-name
    static void RealNameLogin(const std::string& userID, const std::string& SDKName = {}, const std::string& tag = {});
    static void RealNameLogout(const std::string& SDKName = {}, const std::string& tag = {});
    static RealNameStatus GetRealNameType(const std::string& SDKName = {}, const std::string& tag = {});
    static bool IsAdult(const std::string& SDKName = {}, const std::string& tag = {});
    static int GetTodayOnlineTime(const std::string& SDKName = {}, const std::string& tag = {});
    static void StartRealNameAttestation(const std::string& SDKName = {}, const std::string& tag = {});
    static void CheckPayLimit(int payAmount, const std::string& SDKName = {}, const std::string& tag = {});
    static void LogPayAmount(int payAmount, const std::string& SDKName = {}, const std::string& tag = {});

    // ---- Other
    static void Share(const std::string& SDKName, const std::string& content);
    static void ToClipboard(const std::string& content);
    static void DownloadApk(const std::string& url);
    static void GetAPKSize(const std::string& url);
    static void QuitApplication();
    static void AddOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack);
    static void RemoveOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack);

    // ---- Properties
    static std::string GetProperties(const std::string& key, const std::string& defaultValue);
    static std::string GetProperties(const std::string& properties, const std::string& key,
                                     const std::string& defaultValue);
    static void SetProperties(const std::string& key, const std::string& value);
    static void SetPropertiesFromLocal(const std::string& key, const std::string& value);
    static std::string GetPropertiesFromLocal(const std::string& key, const std::string& defaultValue);

    // Back to the state before start-up (tests).
    static void ResetForTests();

private:
    template <class T>
    static std::string NameOf() {
        const engine::TypeInfo* t = engine::TypeRegistry::Of<T>();
        return t ? t->name : std::string();
    }
    static void InitLogin();
    static void InitPay();
    template <class L>
    static void InitSDKList(L& list, const char* contractName);
    static void PayThroughBridge(const std::string& storeName, const PayInfo& payInfo);
};

