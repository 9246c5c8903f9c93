#pragma once
// The type registry: plain and full names, base, default factory,
// enumerations with their value names, and public fields in declaration order
// with typed access and markers.
//
// Every create-by-class-name and every JSON mapping goes through it; a name
// that is not registered, or whose type does not derive from the expected
// base, creates nothing. Registration happens from static initialisers
// (MUSEUM_REGISTER_TYPE, MUSEUM_REGISTER_ENUM, MUSEUM_REGISTER_FIELDS,
// MUSEUM_MARK_FIELD) and is only read afterwards, from any thread.
//
// Fields, beside the class's registration in its .cpp:
//
//     struct Reward { int32_t m_id = 0; std::string m_name; std::vector<Item> m_items; };
//     MUSEUM_REGISTER_TYPE(Reward, void);
//     MUSEUM_REGISTER_FIELDS(Reward, m_id, m_name, m_items);   // declaration order
//     MUSEUM_MARK_FIELD(Reward, m_name, ::engine::Marker::NotJsonSerialized);
//
// A field may be a bool, a signed or unsigned integer, float, double,
// std::string, a registered enumeration, a registered class held by value, a
// std::shared_ptr to a registered class (polymorphic: the object's own class
// counts), engine::JsonValue (any JSON value), a std::vector of any of these,
// or a map keyed by std::string or an enumeration (std::map, std::unordered_map,
// nlohmann::ordered_map for insertion order) of any of these. A derived class
// lists only its own fields; inherited ones come first when walking.
//
// Contents:
//   Marker, ObjectRef, ObjectPtr      markers on fields; objects with their class
//   ValueKind, ValueType, ValueTypeOf what a field holds, with type-erased access
//   FieldInfo, TypeInfo, EnumInfo     one field, class, enumeration
//   TypeRegistry                      register, find, create, walk fields, enum names
//   MUSEUM_REGISTER_TYPE/_ENUM/_FIELDS, MUSEUM_MARK_FIELD   registration macros
//   engine/TypeRegistryDetail.h       how a C++ type becomes a ValueType (internal)

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/FunctionRef.h"
#include "engine/Json.h"

namespace engine {

struct TypeInfo;
struct EnumInfo;

// Markers on fields (and later on other members). A bit set.
enum class Marker : uint32_t {
    None = 0,
    NotJsonSerialized = 1u << 0,  // left out when the JSON utility writes
    RemoteInvocable = 1u << 1,    // may be called from the remote console
};
constexpr Marker operator|(Marker a, Marker b) { return Marker(uint32_t(a) | uint32_t(b)); }
constexpr bool HasMarker(Marker set, Marker m) { return (uint32_t(set) & uint32_t(m)) != 0; }

// A borrowed object with its registered class (null type when unregistered).
struct ObjectRef {
    const void* ptr = nullptr;
    const TypeInfo* type = nullptr;
};

// An owned object with its registered class.
struct ObjectPtr {
    std::shared_ptr<void> ptr;
    const TypeInfo* type = nullptr;
    explicit operator bool() const { return ptr != nullptr; }
    // The object as a T (T its class or a registered base); null otherwise.
    template <class T>
    std::shared_ptr<T> As() const;
};

namespace detail {
// A lazily filled pointer that copies as empty (so holders stay copyable).
struct PtrCache {
    mutable std::atomic<const void*> p{nullptr};
    PtrCache() = default;
    PtrCache(const PtrCache&) {}
    PtrCache& operator=(const PtrCache&) { return *this; }
};
}  // namespace detail

enum class ValueKind : uint8_t { Bool, Int, UInt, Float, Double, String, Enum, Object, List, Map, Pointer, Any };

// What a field (or list element, or map value) holds, with type-erased access.
// Every pointer argument points to a value of `type`. Only the operations of
// the value's kind are set.
struct ValueType {
    ValueKind kind = ValueKind::Any;
    std::type_index type{typeid(void)};
    std::type_index target{typeid(void)};  // Enum: the enumeration; Object, Pointer: the class
    const ValueType* element = nullptr;    // List: the element; Map: the mapped value
    const ValueType* key = nullptr;        // Map: the key (String or Enum)
    int bits = 0;                          // Int, UInt, Enum: width of the (underlying) integer
    int64_t minInt = 0, maxInt = 0;        // Int, Enum
    uint64_t maxUInt = 0;                  // UInt

    void (*assignDefault)(void* v) = nullptr;  // every kind: v = {}
    bool (*getBool)(const void* v) = nullptr;
    void (*setBool)(void* v, bool b) = nullptr;
    int64_t (*getInt)(const void* v) = nullptr;  // Int, Enum
    void (*setInt)(void* v, int64_t i) = nullptr;  // Int, Enum; the caller checks the range
    uint64_t (*getUInt)(const void* v) = nullptr;
    void (*setUInt)(void* v, uint64_t u) = nullptr;
    double (*getDouble)(const void* v) = nullptr;  // Float, Double
    void (*setDouble)(void* v, double d) = nullptr;
    const std::string& (*getString)(const void* v) = nullptr;
    void (*setString)(void* v, std::string&& s) = nullptr;
    const JsonValue& (*getAny)(const void* v) = nullptr;
    void (*setAny)(void* v, JsonValue&& j) = nullptr;
    // List and Map.
    size_t (*size)(const void* v) = nullptr;
    void (*clear)(void* v) = nullptr;
    // List: visits each element; append fills a new element and adds it when
    // `fill` returns true (false or an exception adds nothing).
    void (*forEach)(const void* v, FunctionRef<void(const void* element)> visit) = nullptr;
    void (*append)(void* v, FunctionRef<bool(void* element)> fill) = nullptr;
    // Map: visits each entry in the container's order; insert fills a new key
    // and value, then adds them; false (nothing added) when the key is present.
    void (*forEachEntry)(const void* v, FunctionRef<void(const void* key, const void* value)> visit) = nullptr;
    bool (*insert)(void* v, FunctionRef<void(void* key)> fillKey, FunctionRef<void(void* value)> fillValue) = nullptr;
    // Pointer: the object pointed to as its own class (empty ref when null);
    // assign takes shared ownership of an object whose class derives from the
    // target (throws std::invalid_argument otherwise); null resets.
    ObjectRef (*deref)(const void* v) = nullptr;
    void (*assign)(void* v, const ObjectPtr& object) = nullptr;

    // The registered class of Object and Pointer; null when not registered.
    const TypeInfo* Class() const;
    // The registered enumeration of Enum; null when not registered.
    const EnumInfo* Enum() const;
    // Source-form name for messages: "int32", "string", "list<Reward>", ...
    std::string Name() const;

    detail::PtrCache resolved;
};

template <class T>
const ValueType& ValueTypeOf();

// One registered field.
struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    // The field's address in an object of the class that registered it.
    void* (*address)(void* object) = nullptr;
    Marker markers = Marker::None;

    bool Has(Marker m) const { return HasMarker(markers, m); }
    void* Ptr(void* object) const { return address(object); }
    const void* Ptr(const void* object) const { return address(const_cast<void*>(object)); }
};

struct TypeInfo {
    std::string name;      // class name without namespace
    std::string fullName;  // with namespace
    std::type_index type{typeid(void)};
    std::optional<std::type_index> baseType;
    // Creates a default instance as a pointer to `type`; empty for abstract types.
    std::function<std::shared_ptr<void>()> factory;
    // Converts a pointer to `type` into a pointer to the base type.
    void* (*toBase)(void*) = nullptr;
    // *dst = std::move(*src), both of `type`; null when not move-assignable.
    void (*moveAssign)(void* dst, void* src) = nullptr;
    // The fields this class registered, in registration order (not inherited ones).
    std::vector<FieldInfo> fields;

    const TypeInfo* Base() const;

    detail::PtrCache baseCache;
};

struct EnumInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::vector<std::pair<std::string, int64_t>> values;  // declaration order
};

class TypeRegistry {
public:
    template <class T, class Base = void>
    static const TypeInfo& Register(std::string name, std::string fullName = {}) {
        TypeInfo info;
        // "ns::Name" registers as plain name "Name" with full name "ns::Name".
        if (fullName.empty()) {
            fullName = name;
            if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
        }
        info.fullName = std::move(fullName);
        info.name = std::move(name);
        info.type = typeid(T);
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>, "Base must be a base of T");
            info.baseType = std::type_index(typeid(Base));
            info.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
        }
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.factory = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        }
        if constexpr (std::is_move_assignable_v<T> && !std::is_abstract_v<T>) {
            info.moveAssign = [](void* dst, void* src) { *static_cast<T*>(dst) = std::move(*static_cast<T*>(src)); };
        }
        return Add(std::move(info));
    }

    // Adds a field of T (T::*Member) under `name`; a second field of that name is ignored.
    template <class T, auto Member>
    static void AddField(std::string name, Marker markers = Marker::None) {
        using V = std::remove_reference_t<decltype(std::declval<T&>().*Member)>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = &ValueTypeOf<V>();
        f.address = [](void* o) -> void* { return &(static_cast<T*>(o)->*Member); };
        f.markers = markers;
        AddFieldInfo(std::type_index(typeid(T)), std::move(f));
    }
    // Adds markers to a field T registered before; false when it has none of that name.
    template <class T>
    static bool MarkField(std::string_view name, Marker markers) {
        return MarkFieldInfo(std::type_index(typeid(T)), name, markers);
    }

    // Every field of the class, inherited ones first, with its address in the
    // object (which is of that class).
    static void ForEachField(const TypeInfo* type, void* object,
                             FunctionRef<void(const FieldInfo& field, void* address)> visit);
    static void ForEachField(const TypeInfo* type, const void* object,
                             FunctionRef<void(const FieldInfo& field, const void* address)> visit);
    // The field of that name (own or inherited) and its address; null when none.
    static const FieldInfo* FindField(const TypeInfo* type, void* object, std::string_view name, void** address);
    static bool HasFields(const TypeInfo* type);

    // The object with its own class: the most derived one for polymorphic T.
    template <class T>
    static ObjectRef RefOf(const T& object) {
        if constexpr (std::is_polymorphic_v<T>) {
            if (const TypeInfo* t = Find(std::type_index(typeid(object)))) return {dynamic_cast<const void*>(&object), t};
        }
        return {&object, Of<T>()};
    }

    // Typed access to a field of an object by name (the object's own class
    // counts): null when it has no field of that name and C++ type.
    template <class V, class T>
    static V* FieldPtr(T& object, std::string_view name) {
        ObjectRef ref = RefOf(object);
        void* address = nullptr;
        const FieldInfo* f = FindField(ref.type, const_cast<void*>(ref.ptr), name, &address);
        if (!f || f->type->type != std::type_index(typeid(V))) return nullptr;
        return static_cast<V*>(address);
    }
    template <class V, class T>
    static std::optional<V> GetField(const T& object, std::string_view name) {
        const V* p = FieldPtr<V>(const_cast<T&>(object), name);
        if (!p) return std::nullopt;
        return *p;
    }
    template <class V, class T>
    static bool SetField(T& object, std::string_view name, V value) {
        V* p = FieldPtr<V>(object, name);
        if (!p) return false;
        *p = std::move(value);
        return true;
    }

    // A new default instance; empty when the type is null or has no factory.
    static ObjectPtr Create(const TypeInfo* type);

    // By plain or full name; null when unknown.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Of() { return Find(std::type_index(typeid(T))); }

    // True when `type` is `base` or derives from it.
    static bool IsDerived(const TypeInfo* type, const TypeInfo* base);

    // A new instance of the class of that name as a Base; null when the name is
    // unknown, the type is abstract or does not derive from Base.
    template <class Base>
    static std::shared_ptr<Base> CreateAs(std::string_view name) {
        const TypeInfo* t = Find(name);
        const TypeInfo* b = Of<Base>();
        if (!t || !b || !t->factory || !IsDerived(t, b)) return nullptr;
        std::shared_ptr<void> obj = t->factory();
        void* p = Upcast(obj.get(), t, b);
        return std::shared_ptr<Base>(obj, static_cast<Base*>(p));
    }

    // Converts a pointer to `from` into a pointer to its base `to`.
    static void* Upcast(void* p, const TypeInfo* from, const TypeInfo* to);

    // Enumerations.
    template <class E>
    static const EnumInfo& RegisterEnum(std::string name,
                                        std::initializer_list<std::pair<const char*, int64_t>> values) {
        EnumInfo info;
        if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
        info.name = std::move(name);
        info.type = typeid(E);
        for (const auto& v : values) info.values.emplace_back(v.first, v.second);
        return AddEnum(std::move(info));
    }
    static const EnumInfo* FindEnum(std::type_index type);
    static const EnumInfo* FindEnum(std::string_view name);

    // The value's name, or its number as text when it has none.
    static std::string EnumName(std::type_index type, int64_t value);
    template <class E>
    static std::string EnumName(E value) {
        return EnumName(std::type_index(typeid(E)), static_cast<int64_t>(value));
    }
    // Parses a value name (exact letter case) or a decimal number.
    static std::optional<int64_t> EnumParse(std::type_index type, std::string_view text);
    template <class E>
    static std::optional<E> EnumParse(std::string_view text) {
        auto v = EnumParse(std::type_index(typeid(E)), text);
        if (!v) return std::nullopt;
        return static_cast<E>(*v);
    }

    static std::vector<const TypeInfo*> All();
    // The names of the registered enumerations, in registration order.
    static std::vector<std::string> AllEnumNames();

private:
    static const TypeInfo& Add(TypeInfo info);
    static const EnumInfo& AddEnum(EnumInfo info);
    static void AddFieldInfo(std::type_index type, FieldInfo field);
    static bool MarkFieldInfo(std::type_index type, std::string_view name, Marker markers);
};

template <class T>
std::shared_ptr<T> ObjectPtr::As() const {
    const TypeInfo* want = TypeRegistry::Of<T>();
    if (!ptr || !type || !want || !TypeRegistry::IsDerived(type, want)) return nullptr;
    return std::shared_ptr<T>(ptr, static_cast<T*>(TypeRegistry::Upcast(ptr.get(), type, want)));
}

}  // namespace engine

#define MUSEUM_REG_CAT2(a, b) a##b
#define MUSEUM_REG_CAT(a, b) MUSEUM_REG_CAT2(a, b)

// Registers T (derived from Base, or void) under its class name.
#define MUSEUM_REGISTER_TYPE(T, Base)                                                          \
    static const ::engine::TypeInfo& MUSEUM_REG_CAT(s_museumTypeReg_, __COUNTER__) =          \
        ::engine::TypeRegistry::Register<T, Base>(#T)

// Registers an enumeration with its value names: MUSEUM_REGISTER_ENUM(E, {{"A", 0}, ...}).
#define MUSEUM_REGISTER_ENUM(E, ...)                                                           \
    static const ::engine::EnumInfo& MUSEUM_REG_CAT(s_museumEnumReg_, __COUNTER__) =          \
        ::engine::TypeRegistry::RegisterEnum<E>(#E, __VA_ARGS__)

// Registers public fields of T under their own names, in the order given
// (write them in declaration order): MUSEUM_REGISTER_FIELDS(T, m_a, m_b, ...).
#define MUSEUM_REGISTER_FIELDS(T, ...)                                                         \
    static const bool MUSEUM_REG_CAT(s_museumFieldReg_, __COUNTER__) =                        \
        (MUSEUM_REG_FOR_EACH(MUSEUM_REG_FIELD_ONE, T, __VA_ARGS__) true)

// Adds markers to a registered field: MUSEUM_MARK_FIELD(T, m_a, ::engine::Marker::NotJsonSerialized).
#define MUSEUM_MARK_FIELD(T, field, markers)                                                   \
    static const bool MUSEUM_REG_CAT(s_museumMarkReg_, __COUNTER__) =                         \
        ::engine::TypeRegistry::MarkField<T>(#field, markers)

#define MUSEUM_TYPE_REGISTRY_INSIDE
#include "engine/TypeRegistryDetail.h"
#undef MUSEUM_TYPE_REGISTRY_INSIDE
