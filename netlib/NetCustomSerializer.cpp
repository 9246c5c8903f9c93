/*
 * Turns messages into bytes and back by putting the type name before the fields. Init builds the
 * table from simple name to registered type, and Deserialize uses it to create the object that
 * then reads its own fields. Init must run first, since it also sets the byte order for both
 * directions.
 */
#include "netlib/NetCustomSerializer.h"

#include "engine/Log.h"
#include "netlib/INetSerializable.h"
#include "netlib/NetConfiguration.h"
#include "netlib/NetDataExtensions.h"
#include "netlib/NetDebug.h"
#include "netlib/ReflectionTool.h"

MUSEUM_REGISTER_TYPE(SimpleNetCore::INetSerializable, void);

namespace SimpleNetCore {

void NetCustomSerializer::Init(NetConfiguration& configuration) {
    m_byteOrder = configuration.byteOrder();
    m_typeDic.clear();
    const engine::TypeInfo* base = engine::TypeRegistry::Of<INetSerializable>();
    for (const engine::TypeInfo* t : ReflectionTool::FastGetChildTypes(base, true)) {
        // A type without a factory cannot be created by Deserialize, so it is left out.
        if (!t->factory) continue;
        auto [it, added] = m_typeDic.emplace(t->name, t);
        // The first type keeps the name, and a different one with the same simple name is only
        // logged.
        if (!added && it->second != t)
            NetDebug::LogError("NetCustomSerializer: two message types named " + t->name + ": " +
                               it->second->fullName + ", " + t->fullName);
    }
}

// The registered simple name is preferred because the table is keyed by it; the compiler's type
// name is the fallback when the registry yields nothing or just the base.
std::string NetCustomSerializer::GetMsgType(const INetSerializable& message) {
    engine::ObjectRef ref = engine::TypeRegistry::RefOf(message);
    if (ref.type && ref.type != engine::TypeRegistry::Of<INetSerializable>()) return ref.type->name;
    std::string name = typeid(message).name();
    return name;
}

std::vector<uint8_t> NetCustomSerializer::Serialize(const std::string& msgType, const INetSerializable* message) {
    NetDataWriter writer(true, NetDataWriter::InitialSize, m_byteOrder);
    // The name goes first because the reader must know the type before the fields. "Login" takes 4
    // + 5 = 9 bytes. A null message logs an error and sends the name alone.
    PutValue(writer, msgType);
    if (message) message->Serialize(writer);
    else engine::Debug::LogError("cant change INetSerializable");
    return writer.TakeData();
}

std::shared_ptr<INetSerializable> NetCustomSerializer::Deserialize(std::span<const uint8_t> bytes,
                                                                   std::string& msgType) {
    NetDataReader reader(m_byteOrder);
    reader.SetView(bytes);
    msgType = reader.GetString();
    auto it = m_typeDic.find(msgType);
    // An unknown name returns null, but msgType is already set for the caller.
    if (it == m_typeDic.end()) {
        NetDebug::LogError("No msgType:" + msgType);
        return nullptr;
    }
    engine::ObjectPtr obj = ReflectionTool::CreateDefultInstance(it->second);
    auto msg = obj.As<INetSerializable>();
    if (!msg) return nullptr;
    msg->Deserialize(reader);
    return msg;
}

}  // namespace SimpleNetCore
