/*
 * Fixes the texts used as keys and values in the messages exchanged with the native SDK layer. The
 * prefix of a constant tells its role: ModuleName_ and FunctionName_ constants are values,
 * ParameterName_ constants are member keys, and the bare ones are keys of the envelope. The
 * constants are plain pointers, so == between two of them compares addresses; compare through
 * std::string or std::string_view. Renaming a constant leaves the messages unchanged, while
 * editing its text changes them.
 */
#pragma once
// The member names, module and function names of the native bridge's
// requests and callbacks. Texts of the protocol: letter for letter.

namespace SDKInterfaceDefine {
// Envelope
inline constexpr const char* ModuleName = "ModuleName";
// This is the member's key; the FunctionName_ constants below are texts to store under it.
inline constexpr const char* FunctionName = "FunctionName";
inline constexpr const char* ListenerName = "ListenerName";
inline constexpr const char* SDKName = "SDKName";
inline constexpr const char* SDKIndex = "SDKIndex";  // declared, not sent
inline constexpr const char* Tag = "Tag";
// Shared parameters
inline constexpr const char* ParameterName_IsSuccess = "IsSuccess";
inline constexpr const char* ParameterName_Error = "Error";
inline constexpr const char* ParameterName_Content = "Content";
inline constexpr const char* ParameterName_UserID = "UserID";
// Modules
inline constexpr const char* ModuleName_Init = "Init";
inline constexpr const char* ModuleName_Dispose = "Dispose";
inline constexpr const char* ModuleName_Debug = "Debug";
// Login is both a module and a function text. The two belong under different envelope keys, so
// they do not collide.
inline constexpr const char* ModuleName_Login = "Login";
inline constexpr const char* ModuleName_Pay = "Pay";
inline constexpr const char* ModuleName_AD = "AD";
inline constexpr const char* ModuleName_Log = "Log";
inline constexpr const char* ModuleName_Other = "Other";
inline constexpr const char* ModuleName_LifeCycle = "LifeCycle";
inline constexpr const char* ModuleName_RealName = "RealName";
// Generic functions
inline constexpr const char* FunctionName_OnError = "OnError";
inline constexpr const char* FunctionName_OnLog = "OnLog";
inline constexpr const char* FunctionName_OnApplicationQuit = "OnApplicationQuit";
// Login
inline constexpr const char* FunctionName_Login = "Login";
// The logout texts differ by group: LoginOut here, LogLoginOut for analytics, OnLogout and
// RealNameLogout for real-name. One cannot replace another.
inline constexpr const char* FunctionName_LoginOut = "LoginOut";
inline constexpr const char* ParameterName_Device = "Device";
inline constexpr const char* ParameterName_AccountId = "AccountId";
// Begins with a lower-case l, unlike its neighbours. JSON member names are case-sensitive, so
// "LoginPlatform" would be another member; that spelling is the channel property read by
// SDKManager::GetLoginPlatformsBySDKTool.
inline constexpr const char* ParameterName_LoginPlatform = "loginPlatform";
inline constexpr const char* ParameterName_NickName = "NickName";
inline constexpr const char* ParameterName_HeadPortrait = "HeadPortrait";
// Pay
inline constexpr const char* FunctionName_OnPay = "OnPay";
inline constexpr const char* FunctionName_GetGoodsInfo = "GetGoodsInfo";
inline constexpr const char* FunctionName_ClearPurchase = "ClearPurchase";
inline constexpr const char* ParameterName_GoodsID = "GoodsID";
inline constexpr const char* ParameterName_GoodsType = "GoodsType";
inline constexpr const char* ParameterName_Count = "Count";
inline constexpr const char* ParameterName_GoodsName = "GoodsName";
inline constexpr const char* ParameterName_OrderID = "OrderID";
// The closing blank is part of the key: a lookup of "PrepayID" without it does not match, so the
// text must not be trimmed.
inline constexpr const char* ParameterName_PrepayID = "PrepayID ";  // ends in one blank
inline constexpr const char* ParameterName_Price = "Price";
inline constexpr const char* ParameterName_Currency = "Currency";
inline constexpr const char* ParameterName_Payment = "Payment";
inline constexpr const char* ParameterName_Receipt = "Receipt";
// Lower-case first letter again, in contrast to "Price" and the other pay keys.
inline constexpr const char* ParameterName_LocalizedPriceString = "localizedPriceString";
// Advert
inline constexpr const char* ParameterName_ADType = "ADType";
inline constexpr const char* ParameterName_ADResult = "ADResult";
inline constexpr const char* FunctionName_LoadAD = "LoadAD";
inline constexpr const char* FunctionName_PlayAD = "PlayAD";
inline constexpr const char* FunctionName_CloseAD = "CloseAD";
inline constexpr const char* FunctionName_ADIsLoaded = "ADIsLoaded";
inline constexpr const char* FunctionName_OnAD = "OnAD";
// Analytics
inline constexpr const char* FunctionName_LogLogin = "LogLogin";
inline constexpr const char* FunctionName_LogLoginOut = "LogLoginOut";
// LogInterface has no method of this name; its general event method is Log. The other function
// texts of this group equal their method names.
inline constexpr const char* FunctionName_LogEvent = "LogEvent";
inline constexpr const char* FunctionName_LogPay = "LogPay";
inline constexpr const char* FunctionName_LogPaySuccess = "LogPaySuccess";
inline constexpr const char* FunctionName_LogRewardVirtualCurrency = "LogRewardVirtualCurrency";
inline constexpr const char* FunctionName_LogPurchaseVirtualCurrency = "LogPurchaseVirtualCurrency";
inline constexpr const char* FunctionName_LogUseItem = "LogUseItem";
inline constexpr const char* ParameterName_RewardReason = "RewardReason";
inline constexpr const char* ParameterName_EventID = "EventID";
inline constexpr const char* ParameterName_EventLabel = "EventLabel";
inline constexpr const char* ParameterName_EventMap = "EventMap";
// Real-name
inline constexpr const char* FunctionName_OnLogin = "OnLogin";
inline constexpr const char* FunctionName_OnLogout = "OnLogout";
inline constexpr const char* FunctionName_GetRealNameType = "GetRealNameType";
inline constexpr const char* FunctionName_IsAdult = "IsAdult";
// Starts with Log but belongs to the real-name group, as LogPayAmount does in RealNameInterface,
// not to the analytics calls.
inline constexpr const char* FunctionName_LogPayAmount = "LogPayAmount";
inline constexpr const char* FunctionName_CheckPayLimit = "CheckPayLimit";
inline constexpr const char* FunctionName_GetTodayOnlineTime = "GetTodayOnlineTime";
inline constexpr const char* FunctionName_StartRealNameAttestation = "StartRealNameAttestation";
inline constexpr const char* FunctionName_RealNameCallBack = "RealNameCallBack";
inline constexpr const char* FunctionName_PayLimitCallBack = "PayLimitCallBack";
inline constexpr const char* FunctionName_RealNameLogout = "RealNameLogout";
inline constexpr const char* ParameterName_RealNameStatus = "RealNameStatus";
// The same text as FunctionName_IsAdult: there it names a function, here a member of the message.
inline constexpr const char* ParameterName_IsAdult = "IsAdult";
inline constexpr const char* ParameterName_IsPayLimit = "IsPayLimit";
inline constexpr const char* ParameterName_PayAmount = "PayAmount";
// Miscellaneous
inline constexpr const char* FunctionName_Exit = "Exit";
inline constexpr const char* FunctionName_CopyToClipboard = "CopyToClipboard";
inline constexpr const char* FunctionName_DownloadAPK = "DownloadAPK";
inline constexpr const char* FunctionName_GetAPKSize = "GetAPKSize";
inline constexpr const char* ParameterName_DownloadURL = "DownloadURL";
// Channel properties
inline constexpr const char* PropertiesFile_Channel = "Channel";
}  // namespace SDKInterfaceDefine
