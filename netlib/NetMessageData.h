#pragma once
// What a message handler receives: the type name, the session and the message.

#include <memory>
#include <string>
#include <typeinfo>

#include "netlib/INetSerializable.h"

namespace SimpleNetCore {

class Session;

struct NetMessageData {
    std::string msgType;
    std::shared_ptr<Session> session;
    std::shared_ptr<INetSerializable> msgData;

    // A copy of the message as T; T{} when absent; std::bad_cast for another type.
    template <class T>
    T GetMessage() const {
        if (!msgData) return T{};
        const T* m = dynamic_cast<const T*>(msgData.get());
        if (!m) throw std::bad_cast();
        return *m;
    }
};

}  // namespace SimpleNetCore
