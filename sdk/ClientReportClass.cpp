#include "sdk/ClientReportClass.h"

#include "engine/TypeRegistry.h"
#include "sdk/SdkMessage.h"

void ClientReportClass::Log(const std::string& eventID, const StringMap& data) {
    ClientReport2Server msg;
    msg.eventName = eventID;
    for (const auto& [k, v] : data) msg.datas.push_back({k, v});
    sdkmessage::Send(msg);
}

MUSEUM_REGISTER_TYPE(KeyValueData, void);
MUSEUM_REGISTER_FIELDS(KeyValueData, key, value);
MUSEUM_REGISTER_TYPE(ClientReport2Server, void);
MUSEUM_REGISTER_FIELDS(ClientReport2Server, eventName, datas);
MUSEUM_REGISTER_TYPE(ClientReportClass, LogInterface);
