/*
 * Builds the records that carry payment, goods and platform data, and registers the fields of all
 * the record types by name. The constructors fill records from loose values, from another record
 * or from delimited text; fields they don't mention keep whatever the class gives them. Platform
 * text is split in two stages, first into entries by GetAllPayPlatform and then into name and tag
 * by the PayPlatformInfo constructor.
 */
#include "netfw/SDKRecords.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netfw/SdkText.h"

// The parameters share the members' names and are moved from, so code added to the body would see
// the emptied parameters unless it writes this->. prepay_id is not set here.
PayInfo::PayInfo(std::string goodsID, std::string goodsName, std::string tag, GoodsType goodsType,
                 std::string orderID, float price, std::string currency, std::string userID, std::string storeName)
    : userID(std::move(userID)), goodsID(std::move(goodsID)), goodsName(std::move(goodsName)),
      storeName(std::move(storeName)), tag(std::move(tag)), goodsType(goodsType), orderID(std::move(orderID)),
      price(price), currency(std::move(currency)) {}

// The store comes from the argument because PayInfo holds its store as text. Order, currency,
// user, receipt and error are not taken from info.
OnPayInfo::OnPayInfo(const PayInfo& info, bool isSuccess, StoreName storeName)
    : isSuccess(isSuccess), goodsId(info.goodsID), storeName(storeName), goodsName(info.goodsName),
      price(info.price), goodsType(info.goodsType) {}

// The price is kept twice, as a number and as the text made from it; the text carries no currency
// sign from isoCurrencyCode.
LocalizedGoodsInfo::LocalizedGoodsInfo(std::string goodsID, GoodsType goodsType, float price,
                                       std::string isoCurrencyCode, std::string goodsName)
    : goodsID(std::move(goodsID)), localizedPriceString(sdktext::FloatText(price)),
      localizedTitle(std::move(goodsName)), isoCurrencyCode(std::move(isoCurrencyCode)), localizedPrice(price),
      goodsType(goodsType) {}

// "a@b" gives SDKName "a" and payPlatformTag "b"; "a" alone leaves the tag unset, and anything
// after a second '@' is dropped. Empty text is logged and leaves both fields unset.
PayPlatformInfo::PayPlatformInfo(const std::string& value) {
    if (value.empty()) {
        engine::Debug::LogError("PayPlatformInfo init error :" + value);
        return;
    }
    auto parts = sdktext::Split(value, '@');
    SDKName = parts[0];
    if (parts.size() > 1) payPlatformTag = parts[1];
}

// "a@1|b" gives two records in that order, the second without a tag. Empty text is logged and
// gives an empty list, not a null.
std::vector<std::shared_ptr<PayPlatformInfo>> PayPlatformInfo::GetAllPayPlatform(const std::string& value) {
    std::vector<std::shared_ptr<PayPlatformInfo>> out;
    if (value.empty()) {
        engine::Debug::LogError("GetAllPayPlatform valueFromSDKInterface is null");
        return out;
    }
    for (const auto& part : sdktext::Split(value, '|')) out.push_back(std::make_shared<PayPlatformInfo>(part));
    return out;
}

// The field lists below are kept by hand, so a field added to a record must be added here too.
// Spelling matters: PayInfo has goodsID where OnPayInfo has goodsId.
MUSEUM_REGISTER_TYPE(PayInfo, void);
MUSEUM_REGISTER_FIELDS(PayInfo, userID, goodsID, goodsName, storeName, prepay_id, tag, goodsType, orderID, price,
                       currency);
MUSEUM_REGISTER_TYPE(OnPayInfo, void);
MUSEUM_REGISTER_FIELDS(OnPayInfo, isSuccess, error, goodsId, orderID, storeName, goodsName, price, currency, receipt,
                       goodsType, userID);
MUSEUM_REGISTER_TYPE(OnLoginInfo, void);
MUSEUM_REGISTER_FIELDS(OnLoginInfo, isSuccess, accountId, nickName, headPortrait, password, loginPlatform, error,
                       sdkError);
MUSEUM_REGISTER_TYPE(OnADInfo, void);
MUSEUM_REGISTER_FIELDS(OnADInfo, aDType, result, tag);
MUSEUM_REGISTER_TYPE(OnOtherInfo, void);
MUSEUM_REGISTER_FIELDS(OnOtherInfo, data);
MUSEUM_REGISTER_TYPE(GoodsInfoFromSDK, void);
MUSEUM_REGISTER_FIELDS(GoodsInfoFromSDK, goodsId, localizedPriceString);
MUSEUM_REGISTER_TYPE(ConsumePurchaseInfo, void);
MUSEUM_REGISTER_FIELDS(ConsumePurchaseInfo, goodsId, token);
MUSEUM_REGISTER_TYPE(LocalizedGoodsInfo, void);
MUSEUM_REGISTER_FIELDS(LocalizedGoodsInfo, goodsID, localizedPriceString, localizedTitle, localizedDescription,
                       isoCurrencyCode, localizedPrice, goodsType);
MUSEUM_REGISTER_TYPE(PayPlatformInfo, void);
MUSEUM_REGISTER_FIELDS(PayPlatformInfo, SDKName, payPlatformTag);
MUSEUM_REGISTER_TYPE(RealNameData, void);
MUSEUM_REGISTER_FIELDS(RealNameData, canPlay, realNameStatus, isAdult, onlineTime, isNight);
