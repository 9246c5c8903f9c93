#pragma once
// The serializer contract of the endpoint engine: a message is its type name
// followed by its fields.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "netlib/INetSerializable.h"

namespace SimpleNetCore {

class NetConfiguration;

class INetMsgSerializer {
public:
    virtual ~INetMsgSerializer() = default;
    virtual void Init(NetConfiguration& configuration) = 0;
    virtual std::string GetMsgType(const INetSerializable& message) = 0;
    // A null message writes the name only (logged).
    virtual std::vector<uint8_t> Serialize(const std::string& msgType, const INetSerializable* message) = 0;
    // The message, or null for an unknown type name; `msgType` gets the name.
    virtual std::shared_ptr<INetSerializable> Deserialize(std::span<const uint8_t> bytes, std::string& msgType) = 0;
};

}  // namespace SimpleNetCore
