#pragma once
// An analytics service that sends each event to the game's framework server
// as "ClientReport2Server". Its other log operations are the contract's no-ops.

#include <string>
#include <vector>

#include "netfw/SharedRecords.h"
#include "sdk/SDKInterfaces.h"

class ClientReportClass : public LogInterface {
public:
    void Log(const std::string& eventID, const EventMap& data) override;
};
