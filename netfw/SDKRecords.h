#pragma once
// The records that carry requests and results between callers, services and
// the native bridge. Value records are copied when passed; LocalizedGoodsInfo,
// PayPlatformInfo and RealNameData are shared classes. An absent text is the
// empty text. All are registered with their fields for the JSON mappers.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "netfw/SDKEnums.h"

// A purchase request.
struct PayInfo {
    std::string userID;
    std::string goodsID;
    std::string goodsName;
    std::string storeName;  // the pay SDK name, a StoreName value name or "PublicPayClass"
    std::string prepay_id;  // the server's prepay id, filled by the pay provider
    std::string tag;
    GoodsType goodsType = GoodsType::NORMAL;
    std::string orderID;
    float price = 0;
    std::string currency;

    PayInfo() = default;
    PayInfo(std::string goodsID, std::string goodsName, std::string tag, GoodsType goodsType, std::string orderID,
            float price, std::string currency, std::string userID, std::string storeName);
};

// A purchase result.
struct OnPayInfo {
    bool isSuccess = false;
    std::string error;
    std::string goodsId;
    std::string orderID;
    StoreName storeName = StoreName::None;
    std::string goodsName;
    float price = 0;
    std::string currency;
    std::string receipt;  // the channel's receipt or purchase token: never logged
    GoodsType goodsType = GoodsType::NORMAL;
    std::string userID;

    OnPayInfo() = default;
    // Copies goods id, goods name, price and goods type.
    OnPayInfo(const PayInfo& info, bool isSuccess, StoreName storeName);
};

// A login result.
struct OnLoginInfo {
    bool isSuccess = false;
    std::string accountId;
    std::string nickName;
    std::string headPortrait;
    std::string password;  // a digest: never logged
    LoginPlatform loginPlatform = LoginPlatform::AccountLogin;
    LoginErrorEnum error = LoginErrorEnum::None;
    std::string sdkError;
};

struct OnADInfo {
    ADType aDType = ADType::Banner;
    ADResult result = ADResult::Load_Success;
    std::string tag;
};

struct OnOtherInfo {
    std::map<std::string, std::string> data;  // the whole callback map
};

struct GoodsInfoFromSDK {
    std::string goodsId;
    std::string localizedPriceString;
};

struct ConsumePurchaseInfo {
    std::string goodsId;
    std::string token;
};

// One product definition; its JSON form uses the field names.
class LocalizedGoodsInfo {
public:
    std::string goodsID;
    std::string localizedPriceString;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string isoCurrencyCode;
    float localizedPrice = 0;
    GoodsType goodsType = GoodsType::NORMAL;

    LocalizedGoodsInfo() = default;
    LocalizedGoodsInfo(std::string goodsID, GoodsType goodsType, float price, std::string isoCurrencyCode,
                       std::string goodsName);
};

// One selectable pay platform: "SDKName" or "SDKName@tag".
class PayPlatformInfo {
public:
    std::string SDKName;
    std::string payPlatformTag;

    PayPlatformInfo() = default;
    // Logs "PayPlatformInfo init error :" + text for an empty text.
    explicit PayPlatformInfo(const std::string& valueFromSDKInterface);
    // One platform per part of the text split at "|".
    static std::vector<std::shared_ptr<PayPlatformInfo>> GetAllPayPlatform(const std::string& valueFromSDKInterface);
};

// The real-name state.
class RealNameData {
public:
    bool canPlay = true;
    RealNameStatus realNameStatus = RealNameStatus::NotNeed;
    bool isAdult = true;
    int32_t onlineTime = 0;
    bool isNight = false;

    RealNameData() = default;
    RealNameData(bool canPlay, RealNameStatus realNameStatus, bool isAdult, int32_t onlineTime, bool isNight)
        : canPlay(canPlay), realNameStatus(realNameStatus), isAdult(isAdult), onlineTime(onlineTime),
          isNight(isNight) {}
};
