#pragma once
// The message serializer: a message is its type name (int32 UTF-8 count and
// bytes) followed by its own fields. The type table holds every registered
// INetSerializable under its simple name; it is written in Init and only read
// afterwards (any thread).

#include <map>
#include <string>

#include "engine/TypeRegistry.h"
#include "netlib/ByteOrder.h"
#include "netlib/INetMsgSerializer.h"

namespace SimpleNetCore {

class NetCustomSerializer : public INetMsgSerializer {
public:
    void Init(NetConfiguration& configuration) override;
    std::string GetMsgType(const INetSerializable& message) override;
    std::vector<uint8_t> Serialize(const std::string& msgType, const INetSerializable* message) override;
    std::shared_ptr<INetSerializable> Deserialize(std::span<const uint8_t> bytes, std::string& msgType) override;

    const std::map<std::string, const engine::TypeInfo*>& typeDic() const { return m_typeDic; }

private:
    std::map<std::string, const engine::TypeInfo*> m_typeDic;
    ByteOrder m_byteOrder = ByteOrder::BIG_ENDIAN_ORDER;
};

}  // namespace SimpleNetCore
