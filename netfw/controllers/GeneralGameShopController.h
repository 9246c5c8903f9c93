#pragma once
// The server-driven in-game shops: shop pushes (last one per shop type
// wins), purchase requests and answers, and shop tables pushed as Base64
// JSON rows that become typed rows on demand. Static; Init runs once at
// start-up. Main thread only.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "app/JsonUtils.h"
#include "engine/TypeRegistry.h"
#include "netfw/controllers/GeneralShopRecords.h"

class GeneralGameShopController {
public:
    static inline std::map<std::string, GameShopInfoData> allShopInfos;
    static inline std::map<std::string, std::vector<std::string>> shopTableStringDatas;
    // Class name -> std::shared_ptr<std::vector<T>>.
    static inline std::map<std::string, std::any> shopTableObjectDatas;
    static inline CallBack<const GameShopInfoData&> OnGeneralShopInfoUpdate;
    static inline CallBack<const GeneralShopBuyGoods2Client&> OnPlayerBuyGoodsResult;
    static inline CallBack<> OnGeneralShopTableDataUpdate;

    static void Init();
    static void Buy(const std::string& shopType, const std::string& goodsID, int buyNum);
    static const GameShopInfoData* GetShopInfo(const std::string& shopType);

    // The rows of table T (keyed by T's short class name), converted once per
    // push; null when none were pushed.
    template <class T>
    static std::shared_ptr<std::vector<T>> GetShopTableData() {
        const engine::TypeInfo* t = engine::TypeRegistry::Of<T>();
        const std::string key = t ? t->name : std::string();
        if (auto it = shopTableObjectDatas.find(key); it != shopTableObjectDatas.end())
            if (auto* rows = std::any_cast<std::shared_ptr<std::vector<T>>>(&it->second)) return *rows;
        auto texts = shopTableStringDatas.find(key);
        if (texts == shopTableStringDatas.end()) return nullptr;
        auto rows = std::make_shared<std::vector<T>>();
        for (const auto& text : texts->second) rows->push_back(JsonUtils::FromJson<T>(text));
        shopTableObjectDatas[key] = rows;
        return rows;
    }

    static void OnUpdateGeneralShopInfo(const UpdateGeneralShopInfo2Client& e, const ObjectArray& args);
    static void OnGeneralShopBuyGoods(const GeneralShopBuyGoods2Client& e, const ObjectArray& args);
    static void OnGeneralShopTableData(const GeneralShopTableData2Client& e, const ObjectArray& args);
    static void OnGeneralShopTableDataComplete(const GeneralShopTableDataComplete2Client& e, const ObjectArray& args);

    static void ResetForTests();
};
