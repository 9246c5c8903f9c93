#pragma once
// The real-name layer's enumerations, typed global events and server
// messages.

#include <cstdint>
#include <memory>
#include <string>

#include "netfw/SDKEnums.h"
#include "netfw/MessageClassInterface.h"
#include "netfw/PayLimitEvents.h"
#include "netfw/SDKRecords.h"

enum class RealNameLimitType { NoLimit = 0, NoRealNameMaxTimeLimit = 1, ChildNightLimit = 2, ChildTimeLimit = 3 };

// A play restriction from the server's answer, with the text to show.
struct RealNameLimitEvent {
    RealNameLimitType realNameLimitType = RealNameLimitType::NoLimit;
    std::shared_ptr<RealNameData> realNameData;
    std::string describ;

    explicit RealNameLimitEvent(std::shared_ptr<RealNameData> data);
    // Fills `describ` only while it is empty.
    RealNameLimitType GetLimitResult(const RealNameData& data);
    static void Dispatch(int onlineTime, bool isNight, bool canPlay, RealNameStatus realNameStatus, bool isAdult);
};

struct RequestRealNameState2Server {
    RealNameStatus realNameStatus = RealNameStatus::NotNeed;
    bool isAdult = true;
    static void RequestRealName(RealNameStatus status, bool isAdult);
};

// The server's real-name state (not a coded reply: `code` is its own field).
struct RequestRealNameState2Client : MessageClass<RequestRealNameState2Client> {
    int32_t code = 0;
    int64_t allPlayTime = 0;
    int32_t onlineTime = 0;
    bool canPlay = true;
    bool adult = true;
    bool night = false;
    RealNameStatus realNameStatus = RealNameStatus::NotNeed;
};
