/*
 * Carries message objects as text inside a JSON envelope. A send puts the object's JSON, as a
 * string under "Content", into an envelope and hands it to NetworkManager. For receiving, Init
 * hooks a listener to the input bus; the class is then looked up by the message's name, and the
 * object read from "Content" raises its own event.
 */
#include "netfw/JsonMessageProcessingController.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "netfw/MessageClassInterface.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEvents.h"

MUSEUM_REGISTER_TYPE(MessageClassInterface, void);
MUSEUM_REGISTER_TYPE(CodeMessageBase, MessageClassInterface);
MUSEUM_REGISTER_FIELDS(CodeMessageBase, code, e);

void JsonMessageProcessingController::SendMessage(const std::string& mt, const std::string& content) {
    // mesDic is shared by all sends, so it starts anew and keeps nothing of the last message.
    mesDic = NetMessageData::object();
    engine::Debug::Log("SendMessage : MT:" + mt);
    mesDic["Content"] = content;
    NetworkManager::SendMessage(mt, mesDic);
}

namespace {
void OnNetworkMessageEvent(InputNetworkMessageEvent& e) {
    JsonMessageProcessingController::MessageReceiveCallBack(e.m_MessgaeType, e.Data());
}
}  // namespace

void JsonMessageProcessingController::Init() {
    s_isInit = true;
    // Added once, also when called again.
    InputManager::RemoveAllEventListener<InputNetworkMessageEvent>(&OnNetworkMessageEvent);
    InputManager::AddAllEventListener<InputNetworkMessageEvent>(&OnNetworkMessageEvent);
}

void JsonMessageProcessingController::MessageReceiveCallBack(const std::string& messageType,
                                                             const nlohmann::json& data) {
    if (messageType == "HB") return;
    // The content stays out of the log.
    engine::Debug::Log("MessageReceiveCallBack;" + messageType);
    const engine::TypeInfo* type = engine::TypeRegistry::Find(messageType);
    const engine::TypeInfo* base = engine::TypeRegistry::Of<MessageClassInterface>();
    // The name comes from the message: a type that is unknown, not derived from
    // MessageClassInterface or without a factory is logged and skipped, not thrown.
    if (!type || !engine::TypeRegistry::IsDerived(type, base) || !type->factory) {
        engine::Debug::LogError("No MessgaeType :" + messageType);
        return;
    }
    if (!data.is_object() || !data.contains("Content") || !data["Content"].is_string())
        throw std::runtime_error("message " + messageType + " has no Content");
    engine::ObjectPtr obj = JsonUtils::FromJson(type, data["Content"].get<std::string>());
    auto message = obj.As<MessageClassInterface>();
    if (!message) throw std::runtime_error("Content of " + messageType + " does not read into its class");
    message->DispatchMessage();
    // Comes after the message's own dispatch.
    if (auto coded = obj.As<CodeMessageBase>()) GlobalEvent::DispatchEvent(ErrorCodeMessage, {coded});
}
