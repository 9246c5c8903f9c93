/*
 * Turns the server's play-time answer into a typed event, and sends the client's real-name state
 * to the server. Dispatch packs the values into a RealNameData, the event's constructor derives
 * the limit and its text from it, and the event then goes out to the global listeners, also when
 * the result is NoLimit.
 */
#include "sdk/realname/RealNameEvents.h"

#include "app/GlobalEvent.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netfw/JsonMessageProcessingController.h"

RealNameLimitEvent::RealNameLimitEvent(std::shared_ptr<RealNameData> data) : realNameData(std::move(data)) {
    // Reads the member, since the parameter has been moved from; the data must not be null.
    realNameLimitType = GetLimitResult(*realNameData);
}

// The order of the checks decides. canPlay overrides the rest, then a missing real name, then
// adulthood, then night. A verified minor at night with canPlay false gets ChildNightLimit, even
// if the day's time is used up too.
RealNameLimitType RealNameLimitEvent::GetLimitResult(const RealNameData& data) {
    auto text = [&](const char* t) {
        if (describ.empty()) describ = t;
    };
    if (data.canPlay) return RealNameLimitType::NoLimit;
    if (data.realNameStatus == RealNameStatus::NotRealName) {
        text("根据相关法律法规，未实名的玩家每天只能体验1个小时哦，请前往实名认证吧");
        return RealNameLimitType::NoRealNameMaxTimeLimit;
    }
    if (data.isAdult) {
        engine::Debug::LogError("GetLimitResult error： adult:True");
        return RealNameLimitType::NoLimit;
    }
    if (data.isNight) {
        text("晚上10点过了就要休息咯，请明天早上8点之后再来吧");
        return RealNameLimitType::ChildNightLimit;
    }
    text("您今天的游玩时间已经超过了1.5小时哦（节假日3小时），请明天再来吧");
    return RealNameLimitType::ChildTimeLimit;
}

void RealNameLimitEvent::Dispatch(int onlineTime, bool isNight, bool canPlay, RealNameStatus realNameStatus,
                                  bool isAdult) {
    RealNameLimitEvent e(std::make_shared<RealNameData>(canPlay, realNameStatus, isAdult, onlineTime, isNight));
    GlobalEvent::DispatchTypeEvent(e);
}

void RequestRealNameState2Server::RequestRealName(RealNameStatus status, bool isAdult) {
    RequestRealNameState2Server msg;
    msg.realNameStatus = status;
    msg.isAdult = isAdult;
    JsonMessageProcessingController::SendMessage(msg);
}

// The numbers repeat those of the enum in the header, so the two have to change together.
MUSEUM_REGISTER_ENUM(RealNameLimitType,
                     {{"NoLimit", 0}, {"NoRealNameMaxTimeLimit", 1}, {"ChildNightLimit", 2}, {"ChildTimeLimit", 3}});
MUSEUM_REGISTER_TYPE(RequestRealNameState2Server, void);
MUSEUM_REGISTER_FIELDS(RequestRealNameState2Server, realNameStatus, isAdult);
MUSEUM_REGISTER_TYPE(RequestRealNameState2Client, MessageClassInterface);
MUSEUM_REGISTER_FIELDS(RequestRealNameState2Client, code, allPlayTime, onlineTime, canPlay, adult, night,
                       realNameStatus);
