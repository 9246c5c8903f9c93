/*
 * Sends the spending check and its answer as typed global events, and registers the names of the
 * limit kinds with the type registry.
 */
#include "netfw/PayLimitEvents.h"

#include "app/GlobalEvent.h"
#include "engine/TypeRegistry.h"

void CheckPayLimitEvent::Dispatch(int payAmount) { GlobalEvent::DispatchTypeEvent(CheckPayLimitEvent{payAmount}); }

void CheckPayLimitResultEvent::Dispatch(int payAmount, PayLimitType payLimitType) {
    GlobalEvent::DispatchTypeEvent(CheckPayLimitResultEvent{payAmount, payLimitType});
}

MUSEUM_REGISTER_ENUM(PayLimitType, {{"None", 0}, {"NoRealName", 1}, {"ChildLimit", 2}});
