#pragma once
// The spending check between the store controller and the real-name layer:
// a typed global event asks about an amount in cents, another answers it.

#include <cstdint>

enum class PayLimitType { None = 0, NoRealName = 1, ChildLimit = 2 };

// A spending check of `payAmount` cents.
struct CheckPayLimitEvent {
    int32_t payAmount = 0;
    static void Dispatch(int payAmount);
};

// The answer to a spending check.
struct CheckPayLimitResultEvent {
    int32_t payAmount = 0;
    PayLimitType payLimitType = PayLimitType::None;
    static void Dispatch(int payAmount, PayLimitType payLimitType);
};
