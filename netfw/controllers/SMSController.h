#pragma once
// Asks the framework server to send a text message from a template; only
// while logged in. Registers its reply handler on first use. Main thread only.

#include <string>
#include <vector>

#include "app/CallBack.h"
#include "netfw/MessageClassInterface.h"

struct SendSMSData2Server {
    std::string internationalTelephoneCode;
    std::string phoneNumber;
    std::string templateID;
    std::vector<std::string> parameters;  // the template's values
};

struct ReplySendSMS2Client : CodeMessage<ReplySendSMS2Client> {};

class SMSController {
public:
    static inline CallBack<const ReplySendSMS2Client&> SendResult;
    static inline bool isInit = false;

    static void Init();
    static void SendByTemplate(const std::string& internationalTelephoneCode, const std::string& phoneNumber,
                               const std::string& templateID, const std::vector<std::string>& parameters);
    // Country code "86".
    static void SendByTemplate(const std::string& phoneNumber, const std::string& templateID,
                               const std::vector<std::string>& parameters);
    static void OnReplySendSMS(const ReplySendSMS2Client& e, const ObjectArray& args);
    static void ResetForTests();
};
