/*
 * Converts a network message between its JSON value and its text on demand, and registers both
 * network event classes so that their dispatchers can be created by name.
 */
#include "ui/InputNetworkEvents.h"

#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "ui/InputDispatcher.h"

void InputNetworkMessageEvent::Reset() {
    IInputEventBase::Reset();
    m_content.clear();
}

const nlohmann::json& InputNetworkMessageEvent::Data() {
    if (m_data) return *m_data;
    nlohmann::json parsed = nlohmann::json::object();
    if (!m_content.empty()) {
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object and so ends as the logged empty object.
        nlohmann::json j = nlohmann::json::parse(m_content, nullptr, false);
        if (j.is_object())
            parsed = std::move(j);
        else
            engine::Debug::LogError("InputNetworkMessageEvent Data: content is not a JSON object ->" + m_content + "<-");
    }
    m_data = std::move(parsed);
    return *m_data;
}

std::string InputNetworkMessageEvent::Serialize() {
    // The text must exist before the base serializes the event. Text already present is kept; with
    // neither data nor text it becomes {}.
    if (m_content.empty()) m_content = Data().dump();
    return IInputEventBase::Serialize();
}

MUSEUM_REGISTER_INPUT_EVENT(InputNetworkConnectStatusEvent, IInputEventBase);
MUSEUM_REGISTER_FIELDS(InputNetworkConnectStatusEvent, m_status);
MUSEUM_REGISTER_INPUT_EVENT(InputNetworkMessageEvent, IInputEventBase);
MUSEUM_REGISTER_FIELDS(InputNetworkMessageEvent, m_MessgaeType, m_content);
