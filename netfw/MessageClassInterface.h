#pragma once
// Framework message classes. A request is a plain registered record whose
// class name ends in "2Server" or "2Service"; a reply or push ("2Client")
// derives MessageClass<T> (or CodeMessage<T> when it carries a result) and
// is registered with its fields, so the envelope layer can build it by name:
//
//     struct Pay2Client : CodeMessage<Pay2Client> { std::string order; };
//     MUSEUM_REGISTER_TYPE(Pay2Client, CodeMessageBase);
//     MUSEUM_REGISTER_FIELDS(Pay2Client, order);

#include <cstdint>
#include <string>

#include "app/GlobalEvent.h"

class MessageClassInterface {
public:
    virtual ~MessageClassInterface() = default;
    // Raises the global typed event of the message's own class.
    virtual void DispatchMessage() = 0;
};

template <class T>
class MessageClass : public MessageClassInterface {
public:
    void DispatchMessage() override { GlobalEvent::DispatchTypeEvent(static_cast<const T&>(*this)); }
};

// A reply with a result: code 0 is success, e the text sent with it.
class CodeMessageBase : public MessageClassInterface {
public:
    int32_t code = 0;
    std::string e;
};

template <class T>
class CodeMessage : public CodeMessageBase {
public:
    void DispatchMessage() override { GlobalEvent::DispatchTypeEvent(static_cast<const T&>(*this)); }
};
