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

// ---------------------------------------------------------------------------
// Value types of fields
// ---------------------------------------------------------------------------

namespace detail {

template <class T>
struct VectorTraits : std::false_type {};
template <class E, class A>
struct VectorTraits<std::vector<E, A>> : std::true_type {
    using Element = E;
};

template <class T>
struct SharedPtrTraits : std::false_type {};
template <class C>
struct SharedPtrTraits<std::shared_ptr<C>> : std::true_type {
    using Class = C;
};

template <class T>
concept MapLike = requires(T& m) {
    typename T::key_type;
    typename T::mapped_type;
    m.begin();
    m.end();
    m.clear();
    m.size();
} && (std::is_same_v<typename T::key_type, std::string> || std::is_enum_v<typename T::key_type>);

template <class T>
void AssignDefault(void* v) {
    *static_cast<T*>(v) = T{};
}

template <class T>
ValueType MakeValueType() {
    ValueType vt;
    vt.type = typeid(T);
    vt.assignDefault = &AssignDefault<T>;
    if constexpr (std::is_same_v<T, bool>) {
        vt.kind = ValueKind::Bool;
        vt.getBool = [](const void* v) { return *static_cast<const bool*>(v); };
        vt.setBool = [](void* v, bool b) { *static_cast<bool*>(v) = b; };
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
                         std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>) {
        static_assert(!sizeof(T), "character fields are not supported; use an integer or std::string");
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        vt.kind = ValueKind::Int;
        vt.bits = int(sizeof(T) * 8);
        vt.minInt = std::numeric_limits<T>::min();
        vt.maxInt = std::numeric_limits<T>::max();
        vt.getInt = [](const void* v) { return int64_t(*static_cast<const T*>(v)); };
        vt.setInt = [](void* v, int64_t i) { *static_cast<T*>(v) = static_cast<T>(i); };
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        vt.kind = ValueKind::UInt;
        vt.bits = int(sizeof(T) * 8);
        vt.maxUInt = std::numeric_limits<T>::max();
        vt.getUInt = [](const void* v) { return uint64_t(*static_cast<const T*>(v)); };
        vt.setUInt = [](void* v, uint64_t u) { *static_cast<T*>(v) = static_cast<T>(u); };
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        vt.kind = std::is_same_v<T, float> ? ValueKind::Float : ValueKind::Double;
        vt.getDouble = [](const void* v) { return double(*static_cast<const T*>(v)); };
        vt.setDouble = [](void* v, double d) {
            if constexpr (std::is_same_v<T, float>) {
                // Beyond the float range gives infinity, as the conversion does elsewhere.
                if (d > double(std::numeric_limits<float>::max())) d = std::numeric_limits<double>::infinity();
                if (d < -double(std::numeric_limits<float>::max())) d = -std::numeric_limits<double>::infinity();
            }
            *static_cast<T*>(v) = static_cast<T>(d);
        };
    } else if constexpr (std::is_same_v<T, std::string>) {
        vt.kind = ValueKind::String;
        vt.getString = [](const void* v) -> const std::string& { return *static_cast<const std::string*>(v); };
        vt.setString = [](void* v, std::string&& s) { *static_cast<std::string*>(v) = std::move(s); };
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        vt.kind = ValueKind::Any;
        vt.getAny = [](const void* v) -> const JsonValue& { return *static_cast<const JsonValue*>(v); };
        vt.setAny = [](void* v, JsonValue&& j) { *static_cast<JsonValue*>(v) = std::move(j); };
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        vt.kind = ValueKind::Enum;
        vt.target = typeid(T);
        vt.bits = int(sizeof(U) * 8);
        vt.minInt = int64_t(std::numeric_limits<U>::min());
        vt.maxInt = std::numeric_limits<U>::max() > U(std::numeric_limits<int64_t>::max())
                        ? std::numeric_limits<int64_t>::max()
                        : int64_t(std::numeric_limits<U>::max());
        vt.getInt = [](const void* v) { return int64_t(static_cast<U>(*static_cast<const T*>(v))); };
        vt.setInt = [](void* v, int64_t i) { *static_cast<T*>(v) = static_cast<T>(static_cast<U>(i)); };
    } else if constexpr (VectorTraits<T>::value) {
        using E = typename VectorTraits<T>::Element;
        vt.kind = ValueKind::List;
        vt.element = &ValueTypeOf<E>();
        vt.size = [](const void* v) { return static_cast<const T*>(v)->size(); };
        vt.clear = [](void* v) { static_cast<T*>(v)->clear(); };
        vt.forEach = [](const void* v, FunctionRef<void(const void*)> visit) {
            if constexpr (std::is_same_v<E, bool>) {
                for (bool b : *static_cast<const T*>(v)) visit(&b);
            } else {
                for (const E& e : *static_cast<const T*>(v)) visit(&e);
            }
        };
        vt.append = [](void* v, FunctionRef<bool(void*)> fill) {
            E e{};
            if (fill(&e)) static_cast<T*>(v)->push_back(std::move(e));
        };
    } else if constexpr (MapLike<T>) {
        using K = typename T::key_type;
        using M = typename T::mapped_type;
        vt.kind = ValueKind::Map;
        vt.key = &ValueTypeOf<K>();
        vt.element = &ValueTypeOf<M>();
        vt.size = [](const void* v) { return static_cast<const T*>(v)->size(); };
        vt.clear = [](void* v) { static_cast<T*>(v)->clear(); };
        vt.forEachEntry = [](const void* v, FunctionRef<void(const void*, const void*)> visit) {
            for (const auto& [k, m] : *static_cast<const T*>(v)) visit(&k, &m);
        };
        vt.insert = [](void* v, FunctionRef<void(void*)> fillKey, FunctionRef<void(void*)> fillValue) {
            K k{};
            fillKey(&k);
            T& map = *static_cast<T*>(v);
            if (map.find(k) != map.end()) return false;
            M m{};
            fillValue(&m);
            map.emplace(std::move(k), std::move(m));
            return true;
        };
    } else if constexpr (SharedPtrTraits<T>::value) {
        using C = typename SharedPtrTraits<T>::Class;
        vt.kind = ValueKind::Pointer;
        vt.target = typeid(C);
        vt.deref = [](const void* v) -> ObjectRef {
            const auto& p = *static_cast<const T*>(v);
            if (!p) return {};
            return TypeRegistry::RefOf<C>(*p);
        };
        vt.assign = [](void* v, const ObjectPtr& o) {
            auto& p = *static_cast<T*>(v);
            if (!o.ptr) {
                p.reset();
                return;
            }
            const TypeInfo* c = TypeRegistry::Of<C>();
            if (!c || !o.type || !TypeRegistry::IsDerived(o.type, c))
                throw std::invalid_argument("object of another class assigned to a pointer field");
            p = std::shared_ptr<C>(o.ptr, static_cast<C*>(TypeRegistry::Upcast(o.ptr.get(), o.type, c)));
        };
    } else if constexpr (std::is_class_v<T> && std::is_default_constructible_v<T> && std::is_move_assignable_v<T>) {
        vt.kind = ValueKind::Object;
        vt.target = typeid(T);
    } else {
        static_assert(!sizeof(T), "unsupported field type");
    }
    return vt;
}

}  // namespace detail

template <class T>
const ValueType& ValueTypeOf() {
    static const ValueType vt = detail::MakeValueType<T>();
    return vt;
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

#define MUSEUM_REG_FIELD_ONE(T, field) ::engine::TypeRegistry::AddField<T, &T::field>(#field),

// Applies m(T, x) to each further argument (up to 256).
#define MUSEUM_REG_PARENS ()
#define MUSEUM_REG_EXPAND(...) MUSEUM_REG_EXPAND3(MUSEUM_REG_EXPAND3(MUSEUM_REG_EXPAND3(MUSEUM_REG_EXPAND3(__VA_ARGS__))))
#define MUSEUM_REG_EXPAND3(...) MUSEUM_REG_EXPAND2(MUSEUM_REG_EXPAND2(MUSEUM_REG_EXPAND2(MUSEUM_REG_EXPAND2(__VA_ARGS__))))
#define MUSEUM_REG_EXPAND2(...) MUSEUM_REG_EXPAND1(MUSEUM_REG_EXPAND1(MUSEUM_REG_EXPAND1(MUSEUM_REG_EXPAND1(__VA_ARGS__))))
#define MUSEUM_REG_EXPAND1(...) __VA_ARGS__
#define MUSEUM_REG_FOR_EACH(m, T, ...) __VA_OPT__(MUSEUM_REG_EXPAND(MUSEUM_REG_FOR_EACH_STEP(m, T, __VA_ARGS__)))
#define MUSEUM_REG_FOR_EACH_STEP(m, T, x, ...) m(T, x) __VA_OPT__(MUSEUM_REG_FOR_EACH_AGAIN MUSEUM_REG_PARENS(m, T, __VA_ARGS__))
#define MUSEUM_REG_FOR_EACH_AGAIN() MUSEUM_REG_FOR_EACH_STEP
