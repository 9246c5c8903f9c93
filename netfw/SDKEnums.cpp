/*
 * Registers the SDK enums with the type registry as pairs of label and number. The numbers are
 * literals, not taken from the enum constants, so a change to an enum's values must be repeated
 * here by hand.
 */
#include "netfw/SDKEnums.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_ENUM(LoginPlatform,
                     {{"AccountLogin", 0}, {"Tourist", 1}, {"WeiXin", 2}, {"QQ", 3}, {"XiaoMi", 4}, {"Google", 5},
                      {"Apple", 6}, {"FaceBook", 7}, {"m4399", 8}, {"OPPO", 9}, {"VIVO", 10}, {"HuaWei", 11},
                      {"HuaWei3", 12}, {"HuaWei4", 13}, {"UC", 14}, {"Baidu", 15}, {"m360", 16}, {"BiLiBiLi", 17},
                      {"Meizu", 18}, {"Coolpad", 19}, {"Lenovo", 20}, {"Gionee", 21}, {"Huluxia", 22}, {"YSDK", 23},
                      {"Steam", 24}, {"OKJOY", 25}, {"Play68", 26}, {"MG", 27}});
// Numbered independently of LoginPlatform although many labels recur: "MG" is 33 here and 27
// there. Convert between the two by label, never by number. Later variants sit apart from their
// base entry, as with "HuaWei" at 17 and "HuaWei3" at 28.
MUSEUM_REGISTER_ENUM(StoreName,
                     {{"None", 0}, {"GooglePay", 1}, {"AmazonAppStore", 2}, {"CloudMoolah", 3}, {"SamsungApps", 4},
                      {"XiaomiMiPay", 5}, {"MacAppStore", 6}, {"AppleAppStore", 7}, {"WinRT", 8}, {"TizenStore", 9},
                      {"FacebookStore", 10}, {"WX", 11}, {"AliPay", 12}, {"IAppPay", 13}, {"m4399", 14}, {"OPPO", 15},
                      {"VIVO", 16}, {"HuaWei", 17}, {"UC", 18}, {"Baidu", 19}, {"m360", 20}, {"BiLiBiLi", 21},
                      {"Meizu", 22}, {"Coolpad", 23}, {"Lenovo", 24}, {"Gionee", 25}, {"Huluxia", 26}, {"YSDK", 27},
                      {"HuaWei3", 28}, {"Payssion", 29}, {"HuaWei4", 30}, {"OKJOY", 31}, {"Play68", 32}, {"MG", 33}});
MUSEUM_REGISTER_ENUM(ADType, {{"Banner", 0}, {"Reward", 1}, {"Interstitial", 2}, {"Video", 3}});
MUSEUM_REGISTER_ENUM(ADResult, {{"Load_Success", 0}, {"Load_Failure", 1}, {"Show_Start", 2}, {"Show_Click", 3},
                                {"Show_Failed", 4}, {"Show_Skipped", 5}, {"Show_Finished", 6}});
MUSEUM_REGISTER_ENUM(GoodsType, {{"NORMAL", 0}, {"ONCE_ONLY", 1}, {"RIGHTS", 2}});
MUSEUM_REGISTER_ENUM(LoginErrorEnum, {{"None", 0}, {"GameCenterNotOpen", 1}, {"NoInstallApp", 2}, {"SDKError", 3}});
// Zero is "IsRealName" here, not a neutral "None" as in StoreName and LoginErrorEnum, so a zeroed
// value reads as that status.
MUSEUM_REGISTER_ENUM(RealNameStatus, {{"IsRealName", 0}, {"NotRealName", 1}, {"NotNeed", 2}});
MUSEUM_REGISTER_ENUM(SDKType, {{"Log", 0}, {"Login", 1}, {"AD", 2}, {"Pay", 3}, {"RealName", 4}, {"Other", 5}});
