#pragma once
// Sends a framework message from the SDK layer: the envelope
// {"Content": the message object's JSON text, "MT": its simple class name}
// through the framework's JSON message service (JsonMessageProcessingController),
// whose facade logs and drops it while the network is not connected. The content is never
// logged. Main thread only.

#include <string>

#include "app/JsonUtils.h"
#include "engine/TypeRegistry.h"

namespace sdkmessage {

void Send(const std::string& mt, const std::string& content);

// The message type of a registered message class: its simple class name.
template <class T>
std::string TypeName() {
    const engine::TypeInfo* t = engine::TypeRegistry::Of<T>();
    return t ? t->name : std::string();
}

template <class T>
void Send(const T& message) {
    Send(TypeName<T>(), JsonUtils::ToJson(message));
}

}  // namespace sdkmessage
