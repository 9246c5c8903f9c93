#pragma once
// A record that writes and reads its own fields. Every message record and every
// record nested in one implements it and registers with the type registry
// (MUSEUM_REGISTER_TYPE(Name, SimpleNetCore::INetSerializable)), so the
// message serializer finds it by its simple name.

namespace SimpleNetCore {

class NetDataWriter;
class NetDataReader;

class INetSerializable {
public:
    virtual ~INetSerializable() = default;
    virtual void Serialize(NetDataWriter& writer) const = 0;
    virtual void Deserialize(NetDataReader& reader) = 0;
};

}  // namespace SimpleNetCore
