/*
 * Turns the time range text of a shop offer into time points, looks up goods by id, and registers
 * the shop records with the type registry. Parse errors are thrown inside and end in GetTimeRange,
 * which logs them, so its callers see only the two output values.
 */
#include "netfw/controllers/GeneralShopRecords.h"

#include <ctime>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace {

// Reads one local time and throws when the text does not fit the pattern or when anything but
// white space follows it.
GoodsBuyTimeLimitInfo::TimePoint ParseLocal(const std::string& text) {
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
    if (in.fail()) throw std::invalid_argument("String '" + text + "' was not recognized as a valid DateTime.");
    in >> std::ws;
    if (!in.eof()) throw std::invalid_argument("String '" + text + "' was not recognized as a valid DateTime.");
    // A negative value makes mktime work out itself whether daylight saving time applies; 0 would
    // claim that it does not.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace

void GoodsBuyTimeLimitInfo::GetTimeRange(TimePoint& start, TimePoint& end) const {
    start = std::chrono::system_clock::now();
    end = start;
    try {
        const size_t at = timeRange.find('=');
        // A time in this format takes 19 characters, so "=" is found at index 19 and the end text
        // starts at 20. Without "=" the whole text is read as the start.
        start = ParseLocal(timeRange.substr(0, at));
        // Thrown only after the start has been parsed, so a text without "=" still yields its
        // start while end stays at now.
        if (at == std::string::npos) throw std::out_of_range("Index was outside the bounds of the array.");
        end = ParseLocal(timeRange.substr(at + 1));
    } catch (const std::exception& e) {
        engine::Debug::LogError("转换时间格式失败：" + timeRange + "\n" + e.what());
    }
}

// The pointer leads into shopGoodsInfoDetails and is good only until that vector is changed or
// destroyed.
const ShopGoodsInfoDetails* GameShopInfoData::GetGoodsInfo(const std::string& goodID) const {
    for (const auto& g : shopGoodsInfoDetails)
        if (g.goodID == goodID) return &g;
    return nullptr;
}

// Names and numbers repeat the enum in the header; change both together.
MUSEUM_REGISTER_ENUM(GoodsBuyTimeLimitType, {{"Forever", 0}, {"TimeRange", 1}, {"PerTime", 2}});
MUSEUM_REGISTER_TYPE(GoodsDiscountInfo, void);
MUSEUM_REGISTER_FIELDS(GoodsDiscountInfo, isDiscount, discountPercentage, timeRange);
MUSEUM_REGISTER_TYPE(GoodsBuyTimeLimitInfo, void);
MUSEUM_REGISTER_FIELDS(GoodsBuyTimeLimitInfo, timeLimitType, timeRange, timePerString);
MUSEUM_REGISTER_TYPE(GoodsBuyNumOfTimeLimitInfo, void);
MUSEUM_REGISTER_FIELDS(GoodsBuyNumOfTimeLimitInfo, buyTimesLimit, alreadyBuyTimes, totalBuyTimes);
MUSEUM_REGISTER_TYPE(ShopGoodsInfoDetails, void);
MUSEUM_REGISTER_FIELDS(ShopGoodsInfoDetails, canBuy, goodsCanBuyStateCode, goodID, name, explain, iconName, price,
                       nowPrice, goodNum, payCoinType, discountInfo, timeLimitInfo, numOfTimeLimitInfo);
MUSEUM_REGISTER_TYPE(GameShopInfoData, void);
MUSEUM_REGISTER_FIELDS(GameShopInfoData, shopType, shopGoodsInfoDetails);
MUSEUM_REGISTER_TYPE(GeneralShopBuyGoods2Server, void);
MUSEUM_REGISTER_FIELDS(GeneralShopBuyGoods2Server, shopType, goodsID, buyNum);
// The code field is not listed below: it comes with the CodeMessage base.
MUSEUM_REGISTER_TYPE(GeneralShopBuyGoods2Client, CodeMessageBase);
MUSEUM_REGISTER_FIELDS(GeneralShopBuyGoods2Client, shopType, goodsID, buyNum);
MUSEUM_REGISTER_TYPE(UpdateGeneralShopInfo2Client, MessageClassInterface);
MUSEUM_REGISTER_FIELDS(UpdateGeneralShopInfo2Client, shopInfo);
MUSEUM_REGISTER_TYPE(GeneralShopTableData2Client, MessageClassInterface);
MUSEUM_REGISTER_FIELDS(GeneralShopTableData2Client, classType, content);
MUSEUM_REGISTER_TYPE(GeneralShopTableDataComplete2Client, MessageClassInterface);
