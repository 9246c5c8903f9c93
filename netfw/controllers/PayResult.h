#pragma once
// The outcome of one purchase attempt, as the game receives it: 0 delivered,
// 20203 a receipt already used (still confirmed), other server codes refused,
// negative codes local refusals. Every outcome travels as a PayResult.

#include <cstdint>
#include <string>

#include "netfw/SDKEnums.h"

class PayResult {
public:
    static constexpr int c_PayCode_repeate = 20203;

    int32_t code = 0;
    std::string goodsID;
    std::string error;
    StoreName storeName = StoreName::None;

    PayResult() = default;
    PayResult(int32_t code, std::string goodsID, std::string error)
        : code(code), goodsID(std::move(goodsID)), error(std::move(error)) {}
    PayResult(int32_t code, std::string goodsID, std::string error, StoreName storeName)
        : code(code), goodsID(std::move(goodsID)), error(std::move(error)), storeName(storeName) {}
};
