/*
 * Describes what a shop push, a purchase and a table push carry. An UpdateGeneralShopInfo2Client
 * holds one GameShopInfoData, which holds the goods, and each of these nests its discount, time
 * limit and purchase count records. A purchase is a GeneralShopBuyGoods2Server answered by a
 * GeneralShopBuyGoods2Client. The records only carry data; the two computing helpers of note are
 * GetTimeRange and GetGoodsInfo.
 */
#pragma once
// The server-driven in-game shops' records and messages (bought with game
// currencies). Fields in wire order; JSON keys equal the field names; each
// record has the get/set accessors the game uses.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "netfw/MessageClassInterface.h"

// The numbers are written out because the registration in the source file pairs the same numbers
// with the names.
enum class GoodsBuyTimeLimitType { Forever = 0, TimeRange = 1, PerTime = 2 };

class GoodsDiscountInfo {
public:
    bool isDiscount = false;
    // The default 1 leaves a price unchanged, in line with isDiscount being false.
    float discountPercentage = 1;  // price factor
    // Kept as plain text: this class has no parser for it, unlike GoodsBuyTimeLimitInfo.
    std::string timeRange;

    bool getDiscount() const { return isDiscount; }
    void setDiscount(bool v) { isDiscount = v; }
    float getDiscountPercentage() const { return discountPercentage; }
    void setDiscountPercentage(float v) { discountPercentage = v; }
    const std::string& getTimeRange() const { return timeRange; }
    void setTimeRange(const std::string& v) { timeRange = v; }
};

class GoodsBuyTimeLimitInfo {
public:
    // The parser does not read this constant; it has its own pattern, "%Y-%m-%d %H:%M:%S", so a
    // change of format has to be made in both places.
    static constexpr const char* TimeFormat = "yyyy-MM-dd HH:mm:ss";
    using TimePoint = std::chrono::system_clock::time_point;

    // GetTimeRange does not look at this. Check for TimeRange before calling it, since an empty
    // timeRange, as in a default record, logs an error and yields now for both ends.
    GoodsBuyTimeLimitType timeLimitType = GoodsBuyTimeLimitType::Forever;
    std::string timeRange;  // start and end in TimeFormat (local time), joined by "="
    // Handed out as it came; nothing here interprets it.
    std::string timePerString;

    const std::string& GetTimePerString() const { return timePerString; }
    // Both start as now; a failure logs "转换时间格式失败：" + timeRange + "\n" +
    // the reason and keeps what was parsed before it.
    void GetTimeRange(TimePoint& start, TimePoint& end) const;
};

// Carries the limit and the counters side by side without comparing them. Code that does must
// treat -1 apart, or a plain "already >= limit" test would report 0 >= -1 as used up.
class GoodsBuyNumOfTimeLimitInfo {
public:
    int32_t buyTimesLimit = -1;  // -1: no limit
    int32_t alreadyBuyTimes = 0;
    int32_t totalBuyTimes = 0;

    int32_t getBuyTimesLimit() const { return buyTimesLimit; }
    void setBuyTimesLimit(int32_t v) { buyTimesLimit = v; }
    int32_t getAlreadyBuyTimes() const { return alreadyBuyTimes; }
    void setAlreadyBuyTimes(int32_t v) { alreadyBuyTimes = v; }
    int32_t getTotalBuyTimes() const { return totalBuyTimes; }
    void setTotalBuyTimes(int32_t v) { totalBuyTimes = v; }
};

class ShopGoodsInfoDetails {
public:
    bool canBuy = true;
    // Has no accessor pair, unlike its neighbours, so it is used directly as a public field.
    int32_t goodsCanBuyStateCode = 0;
    std::string goodID;
    std::string name;
    std::string explain;
    std::string iconName;
    float price = 0;
    // Stays at -1 until a price is set, and GetNowPriceInt then returns -1 too. The fraction is
    // dropped, not rounded: 9.99 gives 9.
    float nowPrice = -1;
    int32_t goodNum = 0;
    std::string payCoinType;
    GoodsDiscountInfo discountInfo;
    GoodsBuyTimeLimitInfo timeLimitInfo;
    GoodsBuyNumOfTimeLimitInfo numOfTimeLimitInfo;

    // nowPrice truncated toward zero.
    int32_t GetNowPriceInt() const { return static_cast<int32_t>(nowPrice); }

    bool getCanBuy() const { return canBuy; }
    void setCanBuy(bool v) { canBuy = v; }
    const std::string& getGoodID() const { return goodID; }
    void setGoodID(const std::string& v) { goodID = v; }
    const std::string& getName() const { return name; }
    void setName(const std::string& v) { name = v; }
    const std::string& getExplain() const { return explain; }
    void setExplain(const std::string& v) { explain = v; }
    const std::string& getIconName() const { return iconName; }
    void setIconName(const std::string& v) { iconName = v; }
    float getPrice() const { return price; }
    void setPrice(float v) { price = v; }
    float getNowPrice() const { return nowPrice; }
    void setNowPrice(float v) { nowPrice = v; }
    int32_t getGoodNum() const { return goodNum; }
    void setGoodNum(int32_t v) { goodNum = v; }
    const std::string& getPayCoinType() const { return payCoinType; }
    void setPayCoinType(const std::string& v) { payCoinType = v; }
    // Returns a reference into this object, so copy the record if it has to outlive the goods
    // entry; the setter copies its argument.
    const GoodsDiscountInfo& getDiscountInfo() const { return discountInfo; }
    void setDiscountInfo(const GoodsDiscountInfo& v) { discountInfo = v; }
    const GoodsBuyTimeLimitInfo& getTimeLimitInfo() const { return timeLimitInfo; }
    void setTimeLimitInfo(const GoodsBuyTimeLimitInfo& v) { timeLimitInfo = v; }
    const GoodsBuyNumOfTimeLimitInfo& getNumOfTimeLimitInfo() const { return numOfTimeLimitInfo; }
    void setNumOfTimeLimitInfo(const GoodsBuyNumOfTimeLimitInfo& v) { numOfTimeLimitInfo = v; }
};

class GameShopInfoData {
public:
    std::string shopType;
    // Order matters when an id occurs twice, because GetGoodsInfo stops at the first match.
    std::vector<ShopGoodsInfoDetails> shopGoodsInfoDetails;

    const std::string& getShopType() const { return shopType; }
    void setShopType(const std::string& v) { shopType = v; }
    const std::vector<ShopGoodsInfoDetails>& getShopGoodsInfoDetails() const { return shopGoodsInfoDetails; }
    void setShopGoodsInfoDetails(const std::vector<ShopGoodsInfoDetails>& v) { shopGoodsInfoDetails = v; }
    // The first goods of that id, or null.
    const ShopGoodsInfoDetails* GetGoodsInfo(const std::string& goodID) const;
};

struct GeneralShopBuyGoods2Server {
    std::string shopType;
    // Spelled goodsID here but goodID in ShopGoodsInfoDetails. As the JSON keys equal the field
    // names, making them alike would change the wire format.
    std::string goodsID;
    int32_t buyNum = 0;

    const std::string& getShopType() const { return shopType; }
    void setShopType(const std::string& v) { shopType = v; }
    const std::string& getGoodsID() const { return goodsID; }
    void setGoodsID(const std::string& v) { goodsID = v; }
    int32_t getBuyNum() const { return buyNum; }
    void setBuyNum(int32_t v) { buyNum = v; }
};

// Repeats the fields of the request, so a listener can tell which purchase is answered. The
// inherited code is 0 on success; the controller logs other values as errors.
struct GeneralShopBuyGoods2Client : CodeMessage<GeneralShopBuyGoods2Client> {
    std::string shopType;
    std::string goodsID;
    int32_t buyNum = 0;
};

// Carries one shop as a whole: the controller replaces the stored entry of that shopType and
// merges nothing.
struct UpdateGeneralShopInfo2Client : MessageClass<UpdateGeneralShopInfo2Client> {
    GameShopInfoData shopInfo;
    const GameShopInfoData& getShopInfo() const { return shopInfo; }
    void setShopInfo(const GameShopInfoData& v) { shopInfo = v; }
};

struct GeneralShopTableData2Client : MessageClass<GeneralShopTableData2Client> {
    // Used as the key of the stored rows, so it must equal the registered name of the type given
    // to GetShopTableData, or the lookup returns null.
    std::string classType;             // the short class name of the row type
    std::vector<std::string> content;  // each a Base64 text of one UTF-8 JSON row
};

// Has no fields: its arrival alone triggers OnGeneralShopTableDataUpdate.
struct GeneralShopTableDataComplete2Client : MessageClass<GeneralShopTableDataComplete2Client> {};
