#pragma once
// An analytics service that sends each event to the game's framework server
// as "ClientReport2Server". Its other log operations are the contract's no-ops.

#include <string>
#include <vector>

#include "sdk/SDKInterfaces.h"

// The framework's text pair.
struct KeyValueData {
    std::string key;
    std::string value;
};

struct ClientReport2Server {
    std::string eventName;
    std::vector<KeyValueData> datas;
};

class ClientReportClass : public LogInterface {
public:
    void Log(const std::string& eventID, const StringMap& data) override;
};
