/*
 * Turns game requests into JSON text for static methods of one Java class, and turns the string
 * maps that come back into typed callbacks. A request is built as an ordered map, serialised by
 * RequestText and usually sent through Call or a typed variant, which log a failure instead of
 * passing it on. Init comes first: it sets isRePackage, which the analytics requests and
 * GetProperties test, and creates the receiver whose results enter at OnSDKCallBack. There the
 * module name picks a handler, which parses the members and invokes a callback held by SDKManager
 * or s_callBackDict. All state is static, so there is one bridge per process.
 */
#include "sdk/SDKManagerNew.h"

#include <exception>

#include "app/Serializer.h"
#include "engine/Application.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/NativeRuntime.h"
#include "sdk/SDKCallBackListener.h"
#include "sdk/SDKInterfaceDefine.h"
#include "sdk/SDKManager.h"
#include "netfw/SdkText.h"

namespace D = SDKInterfaceDefine;

namespace {

// For members a result must have: a missing key throws with the key in the text, and the handler
// stops there unless a guard surrounds the call. The reference points into m, so it lasts only as
// long as that entry.
const std::string& Get(const StringMap& m, const std::string& key) {
    auto it = m.find(key);
    if (it == m.end()) throw std::out_of_range("The given key '" + key + "' was not present in the dictionary.");
    return it->second;
}

// For optional members: null means the key is absent, while a key with an empty value still gives
// a pointer. The pointer is into m and must not outlive it.
const std::string* Find(const StringMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

// Starts a request in the order SDK name, module, function. An empty sdkName leaves its key out
// altogether instead of sending an empty string, and a null function does the same for the
// function name.
SDKRequest Envelope(const std::string& sdkName, const char* module, const char* function) {
    SDKRequest r;
    if (!sdkName.empty()) r[D::SDKName] = sdkName;
    r[D::ModuleName] = module;
    if (function) r[D::FunctionName] = function;
    return r;
}

// Real-name requests put the optional SDK name after their own members.
void AddNameAndTag(SDKRequest& r, const std::string& sdkName, const std::string& tag) {
    // Called last by most real-name requests, so the order becomes module, function, own members,
    // then these two. The tag is written even when empty; the name is not.
    if (!sdkName.empty()) r[D::SDKName] = sdkName;
    r[D::Tag] = tag;
}

// The event map becomes a JSON text held in one string member, so the request stays flat. A map
// with level = 3 travels as the string {"level":"3"}, escaped once more when the whole request is
// serialised.
std::string MapText(const EventMap& data) { return Serializer::Serialize(data, false, false, false); }

// An advert request: the envelope, then the advert type and tag.
SDKRequest ADRequest(const std::string& sdkName, const char* function, ADType adType, const std::string& tag) {
    SDKRequest r = Envelope(sdkName, D::ModuleName_AD, function);
    // The enum travels by name, not by number; OnAD reads the same member back with ParseEnum, so
    // both sides must agree on the spelling.
    r[D::ParameterName_ADType] = sdktext::Name(adType);
    r[D::Tag] = tag;
    return r;
}

// call's result, else defaultValue once the failure is logged.
template <class T, class F>
T CallOr(F&& call, T defaultValue) {
    return engine::GuardedValue(std::forward<F>(call), std::move(defaultValue), "SDKManagerNew Call Error ");
}

}  // namespace

// ---- Life cycle

engine::JavaClass& SDKManagerNew::Interface() {
    // Created on first use and then shared by all calls. If the constructor throws, the pointer
    // stays null and the next call tries again, so one early failure does not disable the bridge
    // for good.
    if (!s_androidInterface) s_androidInterface = std::make_shared<engine::JavaClass>(c_javaClassName);
    return *s_androidInterface;
}

// Decides whether the native class can be reached. Init runs this before anything else depends on
// the flag; until then the flag is false and the analytics requests are dropped.
void SDKManagerNew::TestIsRePackage() {
    if (engine::Application::platform == engine::RuntimePlatform::Android) {
        // The probe object is thrown away at once; only whether its construction succeeded
        // matters. A failure is logged at the plain Log level, since a build without the native
        // class is an expected case.
        isRePackage = engine::GuardedCall([] { engine::JavaClass probe(c_javaClassName); },
                                          engine::CatchLog{.prefix = "TestIsRePackage", .type = engine::LogType::Log});
    } else {
        isRePackage = false;
    }
    engine::Debug::Log("isRePackage:" + sdktext::BoolText(isRePackage));
}

void SDKManagerNew::Init() {
    // A second Init without a Dispose between them does nothing, which keeps a single receiver
    // object in the scene.
    if (isInit) return;
    engine::Debug::Log("SDKManagerNew Init");
    TestIsRePackage();
    engine::GameObject* go = engine::GameObject::Create(c_callBackObjectName);
    // Kept across scene loads: a result that arrives after a scene change still finds its receiver.
    engine::GameObject::DontDestroyOnLoad(go);
    auto* listener = go->AddComponent<SDKCallBackListener>();
    // Connected before the init request goes out below, so a result sent in answer to it already
    // finds a handler.
    listener->sdkCallBack = CallBack<const StringMap&>(&SDKManagerNew::OnSDKCallBack);
    s_callBackObject = go;
    SDKRequest r;
    r[D::ModuleName] = D::ModuleName_Init;
    // Tells the native side which scene object to address; it has to be the name the object was
    // created with above.
    r[D::ListenerName] = c_callBackObjectName;
    Call(r);
    // Set even if the request above failed, because Call logs the failure and returns normally.
    isInit = true;
}

// Undoes Init in reverse: the native side is told first, then the callback is cut, then the
// receiver is destroyed. Registered handlers, delivered order ids and isRePackage are kept, so a
// later Init continues with them.
void SDKManagerNew::Dispose() {
    if (!isInit) return;
    SDKRequest r;
    r[D::ModuleName] = D::ModuleName_Dispose;
    Call(r);
    // Cleared ahead of the destruction, so a result reaching the listener from here on no longer
    // enters OnSDKCallBack. The null test covers a receiver that is already gone.
    if (auto* l = CallBackListener()) l->sdkCallBack.Clear();
    if (auto* go = s_callBackObject.get()) engine::GameObject::Destroy(go);
    s_callBackObject = nullptr;
    isInit = false;
}

// Looks the component up on each call instead of caching it, so the answer is null before Init,
// after Dispose and once the object has been destroyed.
SDKCallBackListener* SDKManagerNew::CallBackListener() {
    auto* go = s_callBackObject.get();
    return go ? go->GetComponent<SDKCallBackListener>() : nullptr;
}

// ---- Calls

std::string SDKManagerNew::RequestText(const SDKRequest& data) { return Serializer::Serialize(data, false, false, false); }

// Sends a request that has no direct answer; any result arrives later through OnSDKCallBack. It
// does not test isInit, which is what lets Init and Dispose use it while the flag is changing.
void SDKManagerNew::Call(const SDKRequest& data) {
    engine::GuardedCall(
        [&] {
            // Serialising and fetching the class both happen inside the guard, so a failure in
            // either is logged like a failed Java call and never reaches the game.
            const std::string text = RequestText(data);
            auto& java = Interface();
            engine::Debug::LogWarning("SDKManagerNew Call Success ->");
            java.CallStatic("EngineRequestFunction", {text});
        },
        "SDKManagerNew Call Error ");
}

// The three variants with an answer differ in the Java method and return type. The caller picks a
// defaultValue that is harmless for its question, because a failed call cannot be told from a real
// answer of the same value.
std::string SDKManagerNew::CallString(const SDKRequest& data, const std::string& defaultValue) {
    return CallOr(
        [&] { return Interface().CallStatic<std::string>("EngineRequestFunctionString", {RequestText(data)}); },
        defaultValue);
}

bool SDKManagerNew::CallBool(const SDKRequest& data, bool defaultValue) {
    return CallOr(
        [&] { return Interface().CallStatic<bool>("EngineRequestFunctionBool", {RequestText(data)}); },
        defaultValue);
}

int SDKManagerNew::CallInt(const SDKRequest& data, int defaultValue) {
    return CallOr(
        [&] { return Interface().CallStatic<int>("EngineRequestFunctionInt", {RequestText(data)}); },
        defaultValue);
}

// ---- Requests

void SDKManagerNew::Login() {
    // The plain login names no function, SDK or tag, unlike the overload below.
    SDKRequest r;
    r[D::ModuleName] = D::ModuleName_Login;
    r[D::ParameterName_Device] = engine::Application::identifier;
    Call(r);
}

// Writes the SDK name even when it is empty, where Envelope would leave the key out. The outcome
// is not returned; OnLogin delivers it.
void SDKManagerNew::Login(const std::string& SDKName, const std::string& tag) {
    SDKRequest r;
    r[D::ModuleName] = D::ModuleName_Login;
    r[D::FunctionName] = D::FunctionName_Login;
    r[D::ParameterName_Device] = engine::SystemInfo::deviceUniqueIdentifier;
    r[D::SDKName] = SDKName;
    r[D::Tag] = tag;
    Call(r);
}

void SDKManagerNew::LoginOut(const std::string& SDKName, const std::string& tag) {
    SDKRequest r;
    r[D::ModuleName] = D::ModuleName_Login;
    r[D::FunctionName] = D::FunctionName_LoginOut;
    r[D::ParameterName_Device] = engine::SystemInfo::deviceUniqueIdentifier;
    r[D::SDKName] = SDKName;
    r[D::Tag] = tag;
    Call(r);
}

void SDKManagerNew::Pay(const PayInfo& payInfo) {
    // An empty store name leaves the choice of SDK out of the request. The purchase result comes
    // back separately through OnPay.
    SDKRequest r = Envelope(payInfo.storeName, D::ModuleName_Pay, D::FunctionName_OnPay);
    r[D::ParameterName_GoodsID] = payInfo.goodsID;
    r[D::ParameterName_GoodsType] = sdktext::Name(payInfo.goodsType);
    r[D::ParameterName_OrderID] = payInfo.orderID;
    // Request members are all strings, so numbers are turned into text here and parsed again from
    // the result in OnPay.
    r[D::ParameterName_Price] = sdktext::FloatText(payInfo.price);
    r[D::ParameterName_GoodsName] = payInfo.goodsName;
    r[D::ParameterName_Currency] = payInfo.currency;
    r[D::ParameterName_UserID] = payInfo.userID;
    r[D::Tag] = payInfo.tag;
    r[D::ParameterName_PrepayID] = payInfo.prepay_id;
    Call(r);
}

void SDKManagerNew::GetGoodsInfoFromSDK(const std::string& goodsID, const std::string& SDKName) {
    // The answer arrives in the Pay module under the function GetGoodsInfo, which is how
    // OnSDKCallBack separates it from purchase results.
    SDKRequest r = Envelope(SDKName, D::ModuleName_Pay, D::FunctionName_GetGoodsInfo);
    r[D::ParameterName_GoodsID] = goodsID;
    Call(r);
}

void SDKManagerNew::ClearPurchaseBySDK(const std::string& SDKName, const std::string& goodsID,
                                       const std::string& receipt) {
    SDKRequest r = Envelope(SDKName, D::ModuleName_Pay, D::FunctionName_ClearPurchase);
    r[D::ParameterName_GoodsID] = goodsID;
    r[D::ParameterName_Receipt] = receipt;
    Call(r);
}

void SDKManagerNew::LoadAD(const std::string& SDKName, ADType adType, const std::string& tag) {
    Call(ADRequest(SDKName, D::FunctionName_LoadAD, adType, tag));
}

void SDKManagerNew::PlayAD(const std::string& SDKName, ADType adType, const std::string& tag) {
    Call(ADRequest(SDKName, D::FunctionName_PlayAD, adType, tag));
}

void SDKManagerNew::CloseAD(const std::string& SDKName, ADType adType, const std::string& tag) {
    Call(ADRequest(SDKName, D::FunctionName_CloseAD, adType, tag));
}

// Asks a Java method of its own and needs the answer at once. There is no guard and no default
// here: an exception from the call reaches the caller, unlike with LoadAD, PlayAD and CloseAD.
bool SDKManagerNew::ADIsLoaded(const std::string& SDKName, ADType adType, const std::string& tag) {
    const SDKRequest r = ADRequest(SDKName, D::FunctionName_ADIsLoaded, adType, tag);
    return Interface().CallStatic<bool>("ADIsLoad", {RequestText(r)});
}

void SDKManagerNew::Log(const std::string& eventID, const EventMap& data) {
    // Without the native layer the event is dropped before any request is built. The other
    // requests to the Log module begin with the same test, so calling them before Init has no
    // effect.
    if (!isRePackage) return;
    SDKRequest r = Envelope({}, D::ModuleName_Log, D::FunctionName_LogEvent);
    r[D::ParameterName_EventID] = eventID;
    r[D::ParameterName_EventLabel] = "";
    // An empty map leaves the member out instead of sending an empty JSON object.
    if (!data.empty()) r[D::ParameterName_EventMap] = MapText(data);
    Call(r);
}

void SDKManagerNew::LogLogin(const std::string& accountID, const EventMap& data) {
    if (!isRePackage) return;
    SDKRequest r = Envelope({}, D::ModuleName_Log, D::FunctionName_LogLogin);
    r[D::ParameterName_AccountId] = accountID;
    if (!data.empty()) r[D::ParameterName_EventMap] = MapText(data);
    Call(r);
}

void SDKManagerNew::LogLoginOut(const std::string& accountID) {
    if (!isRePackage) return;
    SDKRequest r = Envelope({}, D::ModuleName_Log, D::FunctionName_LogLoginOut);
    r[D::ParameterName_AccountId] = accountID;
    Call(r);
}

void SDKManagerNew::LogPay(const std::string& orderID, const std::string& goodsID, int count, float price,
                           const std::string& currency, const std::string& payment) {
    if (!isRePackage) return;
    SDKRequest r = Envelope({}, D::ModuleName_Log, D::FunctionName_LogPay);
    r[D::ParameterName_OrderID] = orderID;
    r[D::ParameterName_GoodsID] = goodsID;
    r[D::ParameterName_Price] = sdktext::FloatText(price);
    r[D::ParameterName_Currency] = currency;
    r[D::ParameterName_Payment] = payment;
    // Here the count is a whole number, while LogRewardVirtualCurrency sends a float under the
    // same key; both arrive as text.
    r[D::ParameterName_Count] = std::to_string(count);
    Call(r);
}

void SDKManagerNew::LogPaySuccess(const std::string& orderID) {
    if (!isRePackage) return;
    SDKRequest r = Envelope({}, D::ModuleName_Log, D::FunctionName_LogPaySuccess);
    r[D::ParameterName_OrderID] = orderID;
    Call(r);
}

void SDKManagerNew::LogRewardVirtualCurrency(float count, const std::string& reason) {
    if (!isRePackage) return;
    SDKRequest r = Envelope({}, D::ModuleName_Log, D::FunctionName_LogRewardVirtualCurrency);
    r[D::ParameterName_Count] = sdktext::FloatText(count);
    r[D::ParameterName_RewardReason] = reason;
    Call(r);
}

void SDKManagerNew::LogPurchaseVirtualCurrency(const std::string& goodsID, int num, float price) {
    if (!isRePackage) return;
    SDKRequest r = Envelope({}, D::ModuleName_Log, D::FunctionName_LogPurchaseVirtualCurrency);
    r[D::ParameterName_GoodsID] = goodsID;
    r[D::ParameterName_Count] = std::to_string(num);
    r[D::ParameterName_Price] = sdktext::FloatText(price);
    Call(r);
}

void SDKManagerNew::LogUseItem(const std::string& goodsID, int num) {
    if (!isRePackage) return;
    SDKRequest r = Envelope({}, D::ModuleName_Log, D::FunctionName_LogUseItem);
    r[D::ParameterName_GoodsID] = goodsID;
    r[D::ParameterName_Count] = std::to_string(num);
    Call(r);
}

void SDKManagerNew::RealNameOnLogin(const std::string& userID, const std::string& SDKName, const std::string& tag) {
    SDKRequest r = Envelope({}, D::ModuleName_RealName, D::FunctionName_OnLogin);
    r[D::ParameterName_UserID] = userID;
    // The envelope was given an empty name on purpose, so that the SDK name is added here, after
    // the user id.
    AddNameAndTag(r, SDKName, tag);
    Call(r);
}

void SDKManagerNew::RealNameOnLogout(const std::string& SDKName, const std::string& tag) {
    SDKRequest r = Envelope({}, D::ModuleName_RealName, D::FunctionName_OnLogout);
    AddNameAndTag(r, SDKName, tag);
    Call(r);
}

// Falls back to NotNeed in two stages: a failed call yields the text "NotNeed", which is then
// parsed like any other answer, and an answer that is no known status is logged and replaced by
// the enum value.
RealNameStatus SDKManagerNew::GetRealNameType(const std::string& SDKName, const std::string& tag) {
    SDKRequest r = Envelope({}, D::ModuleName_RealName, D::FunctionName_GetRealNameType);
    AddNameAndTag(r, SDKName, tag);
    const std::string answer = CallString(r, "NotNeed");
    return engine::GuardedValue([&] { return sdktext::ParseEnum<RealNameStatus>(answer); }, RealNameStatus::NotNeed,
                                "GetRealNameType error:");
}

bool SDKManagerNew::IsAdult(const std::string& SDKName, const std::string& tag) {
    SDKRequest r = Envelope({}, D::ModuleName_RealName, D::FunctionName_IsAdult);
    AddNameAndTag(r, SDKName, tag);
    // If the call fails the player counts as an adult, so a missing native layer imposes no
    // restriction.
    return CallBool(r, true);
}

int SDKManagerNew::GetTodayOnlineTime(const std::string& SDKName, const std::string& tag) {
    SDKRequest r = Envelope({}, D::ModuleName_RealName, D::FunctionName_GetTodayOnlineTime);
    AddNameAndTag(r, SDKName, tag);
    // A failed call gives -1, which callers can tell from a real online time of 0.
    return CallInt(r, -1);
}

void SDKManagerNew::StartRealNameAttestation(const std::string& SDKName, const std::string& tag) {
    SDKRequest r = Envelope({}, D::ModuleName_RealName, D::FunctionName_StartRealNameAttestation);
    AddNameAndTag(r, SDKName, tag);
    Call(r);
}

void SDKManagerNew::CheckPayLimit(int payAmount, const std::string& SDKName, const std::string& tag) {
    // Here the SDK name leads the request instead of following its own members. The verdict comes
    // back through the pay limit branch of OnRealName.
    SDKRequest r = Envelope(SDKName, D::ModuleName_RealName, D::FunctionName_CheckPayLimit);
    r[D::Tag] = tag;
    r[D::ParameterName_PayAmount] = std::to_string(payAmount);
    Call(r);
}

void SDKManagerNew::LogPayAmount(int payAmount, const std::string& SDKName, const std::string& tag) {
    // Belongs to the real-name module despite its name, so it is sent without the isRePackage test
    // that the analytics requests make.
    SDKRequest r = Envelope({}, D::ModuleName_RealName, D::FunctionName_LogPayAmount);
    r[D::ParameterName_PayAmount] = std::to_string(payAmount);
    AddNameAndTag(r, SDKName, tag);
    Call(r);
}

void SDKManagerNew::ToClipboard(const std::string& content) {
    SDKRequest r = Envelope({}, D::ModuleName_Other, D::FunctionName_CopyToClipboard);
    r[D::ParameterName_Content] = content;
    Call(r);
}

void SDKManagerNew::DownloadApk(const std::string& url) {
    SDKRequest r = Envelope({}, D::ModuleName_Other, D::FunctionName_DownloadAPK);
    // With an empty url the key is left out, so the native side sees no address at all instead of
    // an empty one. GetAPKSize follows the same rule.
    if (!url.empty()) r[D::ParameterName_DownloadURL] = url;
    Call(r);
}

void SDKManagerNew::GetAPKSize(const std::string& url) {
    SDKRequest r = Envelope({}, D::ModuleName_Other, D::FunctionName_GetAPKSize);
    if (!url.empty()) r[D::ParameterName_DownloadURL] = url;
    Call(r);
}

void SDKManagerNew::Exit() { Call(Envelope({}, D::ModuleName_Other, D::FunctionName_Exit)); }

void SDKManagerNew::QuitApplication() {
    Call(Envelope({}, D::ModuleName_LifeCycle, D::FunctionName_OnApplicationQuit));
}

// ---- Typed answers

std::string SDKManagerNew::GetProperties(const std::string& file, const std::string& key,
                                         const std::string& defaultValue) {
    // The flag is tested first so that, without the native class, no call is attempted and no
    // error is logged. With it, the default is also passed along to Java and used again here if
    // the call throws.
    if (!isRePackage) return defaultValue;
    return engine::GuardedValue([&] { return Interface().CallStatic<std::string>("GetProperties", {file, key, defaultValue}); },
                                defaultValue, "GetProperties Error:");
}

// Reads a list of platform names joined by '|'. An empty answer gives an empty list, and the order
// and any duplicates are kept. The Java call itself is unguarded, so its failure reaches the
// caller.
std::vector<LoginPlatform> SDKManagerNew::GetSupportLoginPlatform() {
    std::vector<LoginPlatform> out;
    const std::string answer = Interface().CallStatic<std::string>("GetSupportLoginPlatform");
    if (answer.empty()) return out;
    for (const auto& part : sdktext::Split(answer, '|')) {
        // Each name has its own guard, so an unknown one is logged and skipped without losing the
        // rest: "AccountLogin|Xyz", with Xyz unknown, gives a list holding only AccountLogin.
        engine::GuardedCall([&] { out.push_back(sdktext::ParseEnum<LoginPlatform>(part)); },
                            "SDKManagerNew GetSupportLoginPlatform error:");
    }
    return out;
}

// This and the next two ask the Java class directly with the bare SDK name, not a JSON request,
// and let an exception through to the caller.
bool SDKManagerNew::GetPrePay(const std::string& n) { return Interface().CallStatic<bool>("GetPrePay", {n}); }
bool SDKManagerNew::GetReSendPay(const std::string& n) { return Interface().CallStatic<bool>("GetReSendPay", {n}); }
bool SDKManagerNew::IsSDKExist(const std::string& n) { return Interface().CallStatic<bool>("IsSDKExist", {n}); }

// ---- Callbacks

void SDKManagerNew::OnSDKCallBack(const StringMap& data) {
    // A result without a module, or with one not listed below, is ignored silently. Advert and
    // Other results must carry a function name, since Get throws without it.
    const std::string* module = Find(data, D::ModuleName);
    if (!module) return;
    if (*module == D::ModuleName_AD) {
        if (Get(data, D::FunctionName) == D::FunctionName_OnAD) OnAD(data);
    } else if (*module == D::ModuleName_Debug) {
        OnDebug(data);
    } else if (*module == D::ModuleName_Login) {
        OnLogin(data);
    } else if (*module == D::ModuleName_Other) {
        DispatchOtherCallBack(Get(data, D::FunctionName), data);
    } else if (*module == D::ModuleName_RealName) {
        OnRealName(data);
    } else if (*module == D::ModuleName_Pay) {
        // The function is optional for this module: only GetGoodsInfo is singled out, and a result
        // with another function or none is treated as a purchase.
        const std::string* f = Find(data, D::FunctionName);
        if (f && *f == D::FunctionName_GetGoodsInfo)
            OnGetGoodsInfo(data);
        else
            OnPay(data);
    }
}

// Forwards native messages to the engine log at a matching level. Both members are read before the
// level is chosen; a function that is neither OnError nor OnLog prints nothing.
void SDKManagerNew::OnDebug(const StringMap& data) {
    const std::string& function = Get(data, D::FunctionName);
    const std::string text = "SDKManagerNew " + function + " : " + Get(data, D::ParameterName_Content);
    if (function == D::FunctionName_OnError)
        engine::Debug::LogError(text);
    else if (function == D::FunctionName_OnLog)
        engine::Debug::Log(text);
}

void SDKManagerNew::OnLogin(const StringMap& data) {
    OnLoginInfo info;
    // The success flag and account id are required even for a failed login; without either, Get
    // throws and no callback runs.
    info.isSuccess = sdktext::ParseBool(Get(data, D::ParameterName_IsSuccess));
    info.accountId = Get(data, D::ParameterName_AccountId);
    const std::string* error = Find(data, D::ParameterName_Error);
    // The error text is taken over only for a failed login; on success it is ignored even if
    // present.
    if (!info.isSuccess && error) {
        info.error = LoginErrorEnum::SDKError;
        info.sdkError = *error;
    }
    if (auto* n = Find(data, D::ParameterName_NickName)) info.nickName = *n;
    if (auto* h = Find(data, D::ParameterName_HeadPortrait)) info.headPortrait = *h;
    engine::Debug::Log("SDKManagerNew OnLogin " + info.accountId);
    // The value used when the result names no platform; a named one replaces it on the next line.
    info.loginPlatform = LoginPlatform::AccountLogin;
    if (auto* p = Find(data, D::ParameterName_LoginPlatform)) info.loginPlatform = sdktext::ParseEnum<LoginPlatform>(*p);
    if (SDKManager::LoginCallBack) engine::GuardedCall([&] { SDKManager::LoginCallBack.Invoke(info); }, "OnLogin Error ");
}

// Works in three steps: read the members, drop a repeated order, then invoke the callback. A
// missing required member throws before the order is recorded, so a later complete result for that
// order can still be delivered.
void SDKManagerNew::OnPay(const StringMap& data) {
    OnPayInfo info;
    // Success, goods and receipt decide a purchase; any other member that is
    // missing or unreadable is logged and left at its default, so a paid
    // purchase still reaches the server's verification.
    info.isSuccess = sdktext::ParseBool(Get(data, D::ParameterName_IsSuccess));
    info.goodsId = Get(data, D::ParameterName_GoodsID);
    info.receipt = Get(data, D::ParameterName_Receipt);
    // The lookup runs inside the guard too, so an absent key and a value that fails to parse end
    // the same way. A price of "abc", for instance, is logged and the remaining members are still
    // read.
    auto lenient = [&](const char* key, auto&& read) {
        engine::GuardedCall([&] { read(Get(data, key)); }, std::string("SDKManagerNew OnPay member ") + key + " unreadable: ");
    };
    lenient(D::ParameterName_Payment, [&](const std::string& v) { info.storeName = sdktext::ParseEnum<StoreName>(v); });
    lenient(D::ParameterName_OrderID, [&](const std::string& v) { info.orderID = v; });
    lenient(D::ParameterName_Currency, [&](const std::string& v) { info.currency = v; });
    lenient(D::ParameterName_GoodsName, [&](const std::string& v) { info.goodsName = v; });
    lenient(D::ParameterName_Price, [&](const std::string& v) { info.price = sdktext::ParseFloat(v); });
    lenient(D::ParameterName_GoodsType, [&](const std::string& v) { info.goodsType = sdktext::ParseEnum<GoodsType>(v); });
    if (auto* e = Find(data, D::ParameterName_Error)) info.error = *e;
    // The native side may repeat a result; one order has one outcome.
    if (!info.orderID.empty() && !s_deliveredOrders.insert(info.orderID).second) {
        engine::Debug::LogWarning("SDKManagerNew OnPay repeated result dropped, order " +
                                  sdktext::Fingerprint(info.orderID));
        return;
    }
    if (SDKManager::s_payCallBack)
        engine::GuardedCall([&] { SDKManager::s_payCallBack.Invoke(info); }, "OnPayCallBack Error");
}

void SDKManagerNew::OnGetGoodsInfo(const StringMap& data) {
    // The braces fill the struct in declaration order, goods id first and then the price text.
    // Both are required.
    GoodsInfoFromSDK info{Get(data, D::ParameterName_GoodsID), Get(data, D::ParameterName_LocalizedPriceString)};
    if (SDKManager::s_goodsInfoCallBack)
        engine::GuardedCall([&] { SDKManager::s_goodsInfoCallBack.Invoke(info); }, "OnGetGoodsInfo Error");
}

void SDKManagerNew::OnAD(const StringMap& data) {
    // The whole handler is guarded: an unknown advert type or result, a missing tag or an
    // exception from the callback is caught here, and in the first three cases the callback is not
    // invoked.
    engine::GuardedCall([&] {
        OnADInfo info;
        info.aDType = sdktext::ParseEnum<ADType>(Get(data, D::ParameterName_ADType));
        info.result = sdktext::ParseEnum<ADResult>(Get(data, D::ParameterName_ADResult));
        info.tag = Get(data, D::Tag);
        if (SDKManager::s_adCallBack) SDKManager::s_adCallBack.Invoke(info);
    });
}

void SDKManagerNew::OnRealName(const StringMap& data) {
    // One module carries three kinds of result, told apart by the function name; any other name is
    // ignored.
    const std::string& function = Get(data, D::FunctionName);
    if (function == D::FunctionName_RealNameCallBack) {
        engine::GuardedCall(
            [&] {
                RealNameData d;
                d.isAdult = sdktext::ParseBool(Get(data, D::ParameterName_IsAdult));
                d.realNameStatus = sdktext::ParseEnum<RealNameStatus>(Get(data, D::ParameterName_RealNameStatus));
                if (SDKManager::s_realNameCallBack) SDKManager::s_realNameCallBack.Invoke(d);
            },
            "OnRealNameCallBack Error");
    } else if (function == D::FunctionName_PayLimitCallBack) {
        // Both members are parsed before the callback is tested, so they must be present and
        // readable even when nobody listens.
        const bool isLimit = sdktext::ParseBool(Get(data, D::ParameterName_IsPayLimit));
        const int amount = sdktext::ParseInt(Get(data, D::ParameterName_PayAmount));
        if (SDKManager::s_payLimitCallBack) SDKManager::s_payLimitCallBack.Invoke(isLimit, amount);
    } else if (function == D::FunctionName_RealNameLogout) {
        if (SDKManager::s_RealNameLogoutCallBack) SDKManager::s_RealNameLogoutCallBack.Invoke();
    }
}

// Serves functions that have no typed handler. A function nobody registered, or whose handlers
// were all removed, is skipped without a log line. Handlers receive the full string map wrapped in
// OnOtherInfo.
void SDKManagerNew::DispatchOtherCallBack(const std::string& functionName, const StringMap& data) {
    auto it = s_callBackDict.find(functionName);
    if (it == s_callBackDict.end() || !it->second) return;
    OnOtherInfo info{data};
    engine::GuardedCall([&] { it->second.Invoke(info); }, "DispatchOtherCallBack Error ");
}

void SDKManagerNew::AddOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack) {
    // The index operator creates an empty entry for a new function name, so the first listener
    // needs no separate setup.
    s_callBackDict[functionName].Add(callBack);
}

// An unknown function name is logged as an error and changes nothing. Removing the last handler
// leaves an empty entry, which DispatchOtherCallBack tests for.
void SDKManagerNew::RemoveOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack) {
    auto it = s_callBackDict.find(functionName);
    if (it == s_callBackDict.end()) {
        engine::Debug::LogError("RemoveOtherCallBackListener 不存在的 function Name ->" + functionName + "<-");
        return;
    }
    it->second.Remove(callBack);
}

// Puts the bridge's static fields back to their starting values. Unlike Dispose, it sends no
// request and only forgets the receiver object without destroying it.
void SDKManagerNew::ResetForTests() {
    isInit = false;
    isRePackage = false;
    s_callBackDict.clear();
    s_androidInterface.reset();
    s_callBackObject = nullptr;
    s_deliveredOrders.clear();
}
