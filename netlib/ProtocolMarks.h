#pragma once
// Declarative marks for message classes of a schema-described protocol.
// Nothing reads them.

#include <string>

namespace Protocol {

enum class SendMode : int { ToClient = 0, ToServer = 1, Both = 2 };

struct ModuleAttribute {
    int MessageCode = 0;
    std::string ModuleName;
};
struct MessageModeAttribute {
    SendMode Mode = SendMode::ToClient;
};
struct Int8Attribute {};
struct Int16Attribute {};
struct Int32Attribute {};

class IProtocolMessageInterface {
public:
    virtual ~IProtocolMessageInterface() = default;
};
class IProtocolStructInterface {
public:
    virtual ~IProtocolStructInterface() = default;
};
class CsharpProtocolInterface : public IProtocolMessageInterface {};

}  // namespace Protocol
