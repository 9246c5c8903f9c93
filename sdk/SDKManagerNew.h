#pragma once
// The bridge to the native SDK class "sdkInterface.SdkInterface" of the
// phone's runtime. Every request is one flat JSON object of string members
// (compact serializer form); typed answers come from the class's typed
// methods; results come back as callbacks to the scene object
// "CallBackObject" (SDKCallBackListener), dispatched here by module and
// function to the facade's callbacks. Main thread only.
//
// Contents: state; life cycle; calls; requests; typed answers; callbacks.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/ordered_map.hpp>

#include "engine/Object.h"
#include "netfw/SDKCallBacks.h"
#include "sdk/SDKInterfaces.h"

namespace engine {
class JavaClass;
}
class SDKCallBackListener;

// A request: members in insertion order.
using SDKRequest = nlohmann::ordered_map<std::string, std::string>;

class SDKManagerNew {
public:
    static constexpr const char* c_callBackObjectName = "CallBackObject";
    static constexpr const char* c_javaClassName = "sdkInterface.SdkInterface";

    static inline bool isInit = false;
    // The native SDK layer is present; decided when the bridge starts, clear before.
    static inline bool isRePackage = false;
    static inline std::map<std::string, OtherCallBack> s_callBackDict;

    // ---- Life cycle
    static void Init();
    static void Dispose();
    static void TestIsRePackage();
    // The receiver, while it lives.
    static SDKCallBackListener* CallBackListener();

    // ---- Calls: failures are logged "SDKManagerNew Call Error " + text
    static void Call(const SDKRequest& data);
    static std::string CallString(const SDKRequest& data, const std::string& defaultValue);
    static bool CallBool(const SDKRequest& data, bool defaultValue);
    static int CallInt(const SDKRequest& data, int defaultValue);
    // The request text: "" for an absent value, never a bare word.
    static std::string RequestText(const SDKRequest& data);

    // ---- Requests
    static void Login();
    static void Login(const std::string& SDKName, const std::string& tag);
    static void LoginOut(const std::string& SDKName, const std::string& tag);
    static void Pay(const PayInfo& payInfo);
    static void GetGoodsInfoFromSDK(const std::string& goodsID, const std::string& SDKName = {});
    static void ClearPurchaseBySDK(const std::string& SDKName, const std::string& goodsID, const std::string& receipt);
    static void LoadAD(const std::string& SDKName, ADType adType, const std::string& tag);
    static void PlayAD(const std::string& SDKName, ADType adType, const std::string& tag);
    static void CloseAD(const std::string& SDKName, ADType adType, const std::string& tag);
    static bool ADIsLoaded(const std::string& SDKName, ADType adType, const std::string& tag);
    static void Log(const std::string& eventID, const StringMap& data);
    static void LogLogin(const std::string& accountID, const StringMap& data);
    static void LogLoginOut(const std::string& accountID);
    static void LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                       const std::string& currency, const std::string& payment);
    static void LogPaySuccess(const std::string& orderID);
    static void LogRewardVirtualCurrency(float count, const std::string& reason);
    static void LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price);
    static void LogUseItem(const std::string& goodsID, int num);
    static void RealNameOnLogin(const std::string& userID, const std::string& SDKName, const std::string& tag);
    static void RealNameOnLogout(const std::string& SDKName, const std::string& tag);
    static RealNameStatus GetRealNameType(const std::string& SDKName, const std::string& tag);
    static bool IsAdult(const std::string& SDKName, const std::string& tag);
    static int GetTodayOnlineTime(const std::string& SDKName, const std::string& tag);
    static void StartRealNameAttestation(const std::string& SDKName, const std::string& tag);
    static void CheckPayLimit(int payAmount, const std::string& SDKName, const std::string& tag);
    static void LogPayAmount(int payAmount, const std::string& SDKName, const std::string& tag);
    static void ToClipboard(const std::string& content);
    static void DownloadApk(const std::string& url);
    static void GetAPKSize(const std::string& url);
    static void Exit();
    static void QuitApplication();

    // ---- Typed answers of the native class (failures reach the caller unless said)
    // The default without the native layer; a failure is logged "GetProperties Error:".
    static std::string GetProperties(const std::string& file, const std::string& key,
                                     const std::string& defaultValue);
    static std::vector<LoginPlatform> GetSupportLoginPlatform();
    static bool GetPrePay(const std::string& SDKName);
    static bool GetReSendPay(const std::string& SDKName);
    static bool IsSDKExist(const std::string& SDKName);

    // ---- Callbacks
    static void OnSDKCallBack(const StringMap& data);
    static void AddOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack);
    static void RemoveOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack);

    static void ResetForTests();

private:
    static engine::JavaClass& Interface();
    static void OnLogin(const StringMap& data);
    static void OnPay(const StringMap& data);
    static void OnGetGoodsInfo(const StringMap& data);
    static void OnAD(const StringMap& data);
    static void OnDebug(const StringMap& data);
    static void OnRealName(const StringMap& data);
    static void DispatchOtherCallBack(const std::string& functionName, const StringMap& data);

    static inline std::shared_ptr<engine::JavaClass> s_androidInterface;
    static inline engine::Ref<engine::GameObject> s_callBackObject;
    // Order ids whose purchase result was delivered: a repeat is dropped.
    static inline std::set<std::string> s_deliveredOrders;
};
