/*
 * Sends a template text-message request to the server for a logged-in player and hands the
 * server's reply to whoever listens on SendResult. The first send registers the reply handler
 * through Init, so callers need no set-up beyond subscribing to SendResult.
 */
#include "netfw/controllers/SMSController.h"

#include "app/GlobalEvent.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "netfw/JsonMessageProcessingController.h"
#include "netfw/controllers/LoginGameController.h"

void SMSController::Init() {
    // Sending calls Init each time; the flag keeps the handler from being added again, which could
    // deliver one reply several times.
    if (isInit) return;
    isInit = true;
    GlobalEvent::AddTypeEvent<ReplySendSMS2Client>(EventHandleT<ReplySendSMS2Client>(&OnReplySendSMS));
}

void SMSController::SendByTemplate(const std::string& internationalTelephoneCode, const std::string& phoneNumber,
                                   const std::string& templateID, const std::vector<std::string>& parameters) {
    Init();
    // A refusal here is only logged: SendResult is not invoked, so a caller waiting for it gets no
    // answer.
    if (!LoginGameController::IsLogin()) {
        engine::Debug::LogError("请先登录");
        return;
    }
    SendSMSData2Server msg;
    msg.internationalTelephoneCode = internationalTelephoneCode;
    msg.phoneNumber = phoneNumber;
    msg.templateID = templateID;
    msg.parameters = parameters;
    JsonMessageProcessingController::SendMessage(msg);
}

void SMSController::SendByTemplate(const std::string& phoneNumber, const std::string& templateID,
                                   const std::vector<std::string>& parameters) {
    SendByTemplate("86", phoneNumber, templateID, parameters);
}

void SMSController::OnReplySendSMS(const ReplySendSMS2Client& e, const ObjectArray&) { SendResult.Invoke(e); }

void SMSController::ResetForTests() {
    // This handle is a new object around the same function as in Init; removal relies on the two
    // comparing equal.
    GlobalEvent::RemoveTypeEvent<ReplySendSMS2Client>(EventHandleT<ReplySendSMS2Client>(&OnReplySendSMS));
    SendResult.Clear();
    isInit = false;
}

MUSEUM_REGISTER_TYPE(SendSMSData2Server, void);
MUSEUM_REGISTER_FIELDS(SendSMSData2Server, internationalTelephoneCode, phoneNumber, templateID, parameters);
MUSEUM_REGISTER_TYPE(ReplySendSMS2Client, CodeMessageBase);
