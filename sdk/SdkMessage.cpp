/*
 * Hands a message's type name and content unchanged to the framework's JSON message service.
 */
#include "sdk/SdkMessage.h"

#include "netfw/JsonMessageProcessingController.h"

namespace sdkmessage {

void Send(const std::string& mt, const std::string& content) { JsonMessageProcessingController::SendMessage(mt, content); }

}  // namespace sdkmessage
