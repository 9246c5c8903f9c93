/*
 * Names the numbers of the result codes, grouped by feature in blocks that start at a round
 * hundred: 20000 login, 20100 account merging, 20200 store payment, 30000 redeem codes and 30100
 * the general shop. The numbers are shared with the server, so an existing one cannot change on
 * this side alone.
 */
#pragma once
// The framework server's result codes (0 is success). The client compares
// with a few and passes the others on unchanged.

#include <cstdint>

class ErrorCodeDefine {
public:
    // Success lies outside the blocks, so it is tested by comparing with 0.
    static constexpr int32_t Success = 0;
    static constexpr int32_t Login_WrongAccountOrPassword = 20000;
    static constexpr int32_t Login_VerificationFailed = 20001;
    static constexpr int32_t Login_OtherPlaceLogin = 20002;
    static constexpr int32_t AccountMerge_CantBindSelf = 20100;
    static constexpr int32_t AccountMerge_AccountAlreadyBind = 20101;
    // Close in name to LoginTypeAlreadyBeBind below, but a separate code: 20102 here, 20104 there.
    static constexpr int32_t AccountMerge_LoginTypeAlreadyBind = 20102;
    static constexpr int32_t AccountMerge_NoUser = 20103;
    static constexpr int32_t AccountMerge_LoginTypeAlreadyBeBind = 20104;
    // This block mixes two prefixes, StroePay_ and StorePay_; a search for one finds only part of
    // it.
    static constexpr int32_t StroePay_NoGameLogic = 20200;
    static constexpr int32_t StroePay_ConfigError = 20201;
    static constexpr int32_t StroePay_StoreError = 20202;
    static constexpr int32_t StorePay_RepeatReceipt = 20203;
    static constexpr int32_t StorePay_ErrorGoodsID = 20204;
    static constexpr int32_t StroePay_VerificationFailed = 20205;
    static constexpr int32_t StroePay_NoLogin = 20206;
    static constexpr int32_t RedeemCode_DontHave = 30000;
    static constexpr int32_t RedeemCode_NotStart = 30001;
    static constexpr int32_t RedeemCode_Overdue = 30002;
    static constexpr int32_t RedeemCode_CantUse = 30003;
    static constexpr int32_t RedeemCode_CantRepeatUse = 30004;
    static constexpr int32_t RedeemCode_FunctionClassNoFound = 30005;
    static constexpr int32_t RedeemCode_Error = 30006;
    static constexpr int32_t RedeemCode_CodeIsNull = 30007;
    static constexpr int32_t GeneralGameShop_NoLogic = 30100;
    static constexpr int32_t GeneralGameShop_NumberLimit = 30101;
    static constexpr int32_t GeneralGameShop_TimeRangeLimit = 30102;
    static constexpr int32_t GeneralGameShop_CoinNotEnough = 30103;
    static constexpr int32_t GeneralGameShop_Error = 30104;
};
