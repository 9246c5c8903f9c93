/*
 * Maps a C++ type at compile time to the matching writer or reader call, with no type tag in the
 * stream. PutValue and GetValue are mirror images: the reader must ask for the same types in the
 * same order as they were written, or it interprets the wrong bytes. Types that implement
 * INetSerializable handle their own fields, and unsupported types compile but throw when called.
 */
#pragma once
// Untagged value writing and reading by exact type (used for message type
// names), over NetDataWriter and NetDataReader.

#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/TypeRegistry.h"
#include "netlib/INetSerializable.h"
#include "netlib/NetDataReader.h"
#include "netlib/NetDataWriter.h"

namespace SimpleNetCore {

namespace detail {
// Used for the exception texts below. It tries the registered full name, then the registered
// enumeration name, and last the compiler's own type name.
template <class T>
std::string NetTypeName() {
    if (const engine::TypeInfo* t = engine::TypeRegistry::Of<T>()) return t->fullName;
    if (const engine::EnumInfo* e = engine::TypeRegistry::FindEnum(std::type_index(typeid(T)))) return e->name;
    return typeid(T).name();
}

// The types PutValue passes straight to the writer's Put. Matching is exact, with no conversions:
// an enumeration does not count as its underlying integer, and std::vector<int8_t> is absent
// although int8_t is present. A type added here needs a branch in GetValue as well, or it could be
// written but not read back.
template <class T>
constexpr bool kPlainNetValue =
    std::is_same_v<T, bool> || std::is_same_v<T, std::vector<bool>> || std::is_same_v<T, uint8_t> ||
    std::is_same_v<T, std::vector<uint8_t>> || std::is_same_v<T, char16_t> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::vector<double>> || std::is_same_v<T, float> || std::is_same_v<T, std::vector<float>> ||
    std::is_same_v<T, int32_t> || std::is_same_v<T, std::vector<int32_t>> || std::is_same_v<T, int64_t> ||
    std::is_same_v<T, std::vector<int64_t>> || std::is_same_v<T, int8_t> || std::is_same_v<T, int16_t> ||
    std::is_same_v<T, std::vector<int16_t>> || std::is_same_v<T, std::string> || std::is_same_v<T, uint32_t> ||
    std::is_same_v<T, std::vector<uint32_t>> || std::is_same_v<T, uint64_t> ||
    std::is_same_v<T, std::vector<uint64_t>> || std::is_same_v<T, uint16_t> ||
    std::is_same_v<T, std::vector<uint16_t>> || std::is_same_v<T, engine::Color> ||
    std::is_same_v<T, engine::Quaternion> || std::is_same_v<T, engine::Vector2> || std::is_same_v<T, Vector2Int> ||
    std::is_same_v<T, engine::Vector3> || std::is_same_v<T, Vector3Int> || std::is_same_v<T, Vector4>;
}  // namespace detail

// Logs "PutValue is null" through the engine's log (for absent values).
void LogPutValueNull();

// Writes the value with the Put of its exact type, no tag. Enumerations, lists
// of records and other types throw std::invalid_argument.
template <class T>
void PutValue(NetDataWriter& writer, const T& value) {
    // The branches not taken are discarded at compile time, so Put is never instantiated for a
    // type it may not accept. The last branch therefore fails at run time, and only if the call is
    // reached.
    if constexpr (detail::kPlainNetValue<T>) {
        writer.Put(value);
    } else if constexpr (std::is_base_of_v<INetSerializable, T>) {
        value.Serialize(writer);
    } else {
        throw std::invalid_argument("NetDataReader cannot write type " + detail::NetTypeName<T>());
    }
}
// Overload resolution picks this for an argument typed exactly const INetSerializable*. Other
// pointer types, including pointers to derived messages, match the template more closely and end
// in its exception, so convert the pointer first.
inline void PutValue(NetDataWriter& writer, const INetSerializable* value) {
    // A null pointer is logged and writes no bytes, not even a marker, so the reader gets no sign
    // that a value was left out.
    if (!value) {
        LogPutValueNull();
        return;
    }
    value->Serialize(writer);
}

// T cannot be deduced from the arguments and has to be named, as in GetValue<int32_t>(reader). It
// alone decides which reader call runs: a value written as int16_t must be read as int16_t,
// because asking for int32_t would take 4 bytes where 2 were written and shift everything after
// it.
template <class T>
T GetValue(NetDataReader& reader) {
    if constexpr (std::is_same_v<T, bool>) return reader.GetBool();
    else if constexpr (std::is_same_v<T, std::vector<bool>>) return reader.GetBoolArray();
    else if constexpr (std::is_same_v<T, uint8_t>) return reader.GetByte();
    else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) return reader.GetByteArray();
    else if constexpr (std::is_same_v<T, char16_t>) return reader.GetChar();
    else if constexpr (std::is_same_v<T, double>) return reader.GetDouble();
    else if constexpr (std::is_same_v<T, std::vector<double>>) return reader.GetDoubleArray();
    else if constexpr (std::is_same_v<T, float>) return reader.GetFloat();
    else if constexpr (std::is_same_v<T, std::vector<float>>) return reader.GetFloatArray();
    else if constexpr (std::is_same_v<T, int32_t>) return reader.GetInt();
    else if constexpr (std::is_same_v<T, std::vector<int32_t>>) return reader.GetIntArray();
    else if constexpr (std::is_same_v<T, int64_t>) return reader.GetLong();
    else if constexpr (std::is_same_v<T, std::vector<int64_t>>) return reader.GetLongArray();
    else if constexpr (std::is_same_v<T, int8_t>) return reader.GetSByte();
    else if constexpr (std::is_same_v<T, int16_t>) return reader.GetShort();
    else if constexpr (std::is_same_v<T, std::vector<int16_t>>) return reader.GetShortArray();
    else if constexpr (std::is_same_v<T, std::string>) return reader.GetString();
    else if constexpr (std::is_same_v<T, uint32_t>) return reader.GetUInt();
    else if constexpr (std::is_same_v<T, std::vector<uint32_t>>) return reader.GetUIntArray();
    else if constexpr (std::is_same_v<T, uint64_t>) return reader.GetULong();
    else if constexpr (std::is_same_v<T, std::vector<uint64_t>>) return reader.GetULongArray();
    else if constexpr (std::is_same_v<T, uint16_t>) return reader.GetUShort();
    else if constexpr (std::is_same_v<T, std::vector<uint16_t>>) return reader.GetUShortArray();
    else if constexpr (std::is_same_v<T, engine::Color>) return reader.GetColor();
    else if constexpr (std::is_same_v<T, engine::Quaternion>) return reader.GetQuaternion();
    else if constexpr (std::is_same_v<T, engine::Vector2>) return reader.GetVector2();
    else if constexpr (std::is_same_v<T, Vector2Int>) return reader.GetVector2Int();
    else if constexpr (std::is_same_v<T, engine::Vector3>) return reader.GetVector3();
    else if constexpr (std::is_same_v<T, Vector3Int>) return reader.GetVector3Int();
    else if constexpr (std::is_same_v<T, Vector4>) return reader.GetVector4();
    else if constexpr (std::is_base_of_v<INetSerializable, T> && std::is_default_constructible_v<T>) {
        // The object is default-constructed and then filled from the reader, which is why the
        // branch requires a default constructor. INetSerializable types without one, abstract ones
        // included, fall through to the exception even though PutValue can write them.
        T r{};
        r.Deserialize(reader);
        return r;
    } else {
        // Reached before anything is read, so the reader's position is unchanged when this throws.
        throw std::invalid_argument("NetDataReader cannot read type " + detail::NetTypeName<T>());
    }
}

}  // namespace SimpleNetCore
