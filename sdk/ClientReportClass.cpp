/*
 * Copies the name and every key-value pair of an analytics event into one message and sends it.
 */
#include "sdk/ClientReportClass.h"

#include "engine/TypeRegistry.h"
#include "sdk/SdkMessage.h"

void ClientReportClass::Log(const std::string& eventID, const EventMap& data) {
    ClientReport2Server msg;
    msg.eventName = eventID;
    for (const auto& [k, v] : data) msg.datas.push_back({k, v});
    sdkmessage::Send(msg);
}

MUSEUM_REGISTER_TYPE(ClientReportClass, LogInterface);
