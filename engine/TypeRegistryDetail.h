/*
 * Builds, at compile time, the table of operations that lets code handle a field through a void
 * pointer, and expands the field lists of the registration macros. MakeValueType picks one branch
 * per C++ type and fills in the kind with captureless lambdas that cast the pointer back.
 * ValueTypeOf keeps one such table per type, and containers point to the tables of their key and
 * element, so nested types build up recursively. The lambdas for shared pointers call back into
 * TypeRegistry, so its class must be declared before this point.
 */
#pragma once
// The machinery behind engine/TypeRegistry.h: how a C++ field type becomes a
// ValueType (its kind and type-erased access), and the macro helpers of the
// registration macros. Include engine/TypeRegistry.h, never this header.

#ifndef MUSEUM_TYPE_REGISTRY_INSIDE
#error "include engine/TypeRegistry.h instead"
#endif

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/FunctionRef.h"
#include "engine/Json.h"

namespace engine {

namespace detail {

template <class T>
struct VectorTraits : std::false_type {};
// Matches std::vector itself and not classes derived from it, so nlohmann::ordered_map, which
// derives from it, goes on to the map branch.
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

// Tests for the members the map branch relies on rather than for a template name, so ordered,
// unordered and insertion-ordered maps all fit. Keys are limited to std::string and enumerations.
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

// The order of the branches matters. bool is also an unsigned integral type, and strings, vectors
// and maps would also satisfy the class test, so the specific cases come before the general ones.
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
        // The condition depends on T, so it fails only when this branch is chosen. int8_t and
        // uint8_t are not char and go to the integer branches.
        static_assert(!sizeof(T), "character fields are not supported; use an integer or std::string");
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        vt.kind = ValueKind::Int;
        vt.bits = int(sizeof(T) * 8);
        vt.minInt = std::numeric_limits<T>::min();
        vt.maxInt = std::numeric_limits<T>::max();
        vt.getInt = [](const void* v) { return int64_t(*static_cast<const T*>(v)); };
        // The cast narrows without a check: 300 stored in an int8_t becomes 44. Callers compare
        // with minInt and maxInt first.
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
            // Converting a double outside the float range is undefined in C++, so such values are
            // replaced before the cast: 1e39 becomes infinity and -1e39 minus infinity. NaN fails
            // both comparisons and passes through.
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
        // Only the type index is kept, so the enumeration may be registered after the field that
        // uses it.
        vt.target = typeid(T);
        vt.bits = int(sizeof(U) * 8);
        vt.minInt = int64_t(std::numeric_limits<U>::min());
        vt.maxInt = std::numeric_limits<U>::max() > U(std::numeric_limits<int64_t>::max())
                        ? std::numeric_limits<int64_t>::max()
                        : int64_t(std::numeric_limits<U>::max());
        // Going through the underlying type keeps the sign: a value of -1 in an int8_t enumeration
        // reads as -1.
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
                // std::vector<bool> packs its bits and has no bool to point at, so each one is
                // copied into a local. That pointer is valid only during the visit.
                for (bool b : *static_cast<const T*>(v)) visit(&b);
            } else {
                for (const E& e : *static_cast<const T*>(v)) visit(&e);
            }
        };
        vt.append = [](void* v, FunctionRef<bool(void*)> fill) {
            // The element is filled outside the vector and moved in at the end, so a failed fill
            // leaves the list as it was. It also gives std::vector<bool> a real bool to write to.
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
            // The key is checked before the value is filled, so a duplicate never runs fillValue.
            // With {"a": 1} stored, inserting "a" again returns false and keeps 1.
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
            // RefOf looks at the object's dynamic type when C is polymorphic: a shared_ptr<Base>
            // holding a registered Derived gives Derived and the address of the whole object.
            return TypeRegistry::RefOf<C>(*p);
        };
        vt.assign = [](void* v, const ObjectPtr& o) {
            auto& p = *static_cast<T*>(v);
            if (!o.ptr) {
                p.reset();
                return;
            }
            // Checked before `p` is touched, so the field keeps its old object when this throws.
            // An unregistered C is refused as well.
            const TypeInfo* c = TypeRegistry::Of<C>();
            if (!c || !o.type || !TypeRegistry::IsDerived(o.type, c))
                throw std::invalid_argument("object of another class assigned to a pointer field");
            // The aliasing constructor shares ownership with `o` while pointing at its C part,
            // which may lie at another address than the pointer `o` holds.
            p = std::shared_ptr<C>(o.ptr, static_cast<C*>(TypeRegistry::Upcast(o.ptr.get(), o.type, c)));
        };
    } else if constexpr (std::is_class_v<T> && std::is_default_constructible_v<T> && std::is_move_assignable_v<T>) {
        // Sets no accessors beyond assignDefault, which needs the default constructor and move
        // assignment tested above. The contents are reached through Class() and its fields, so a
        // class may hold a list of itself without endless recursion here.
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
    // One instance per type, built on first use and kept for the whole run, so fields and
    // containers can store its address.
    static const ValueType vt = detail::MakeValueType<T>();
    return vt;
}

}  // namespace engine

// The trailing comma chains the calls with the comma operator, which runs them left to right and
// so keeps the listed order. The `true` in MUSEUM_REGISTER_FIELDS ends the chain.
#define MUSEUM_REG_FIELD_ONE(T, field) ::engine::TypeRegistry::AddField<T, &T::field>(#field),

// Applies m(T, x) to each further argument (up to 256).
#define MUSEUM_REG_PARENS ()
// Each nested level makes the preprocessor scan its argument again, and each scan lets the list
// advance. A macro cannot expand inside itself, so plain recursion would stop after the first
// field.
#define MUSEUM_REG_EXPAND(...) MUSEUM_REG_EXPAND3(MUSEUM_REG_EXPAND3(MUSEUM_REG_EXPAND3(MUSEUM_REG_EXPAND3(__VA_ARGS__))))
#define MUSEUM_REG_EXPAND3(...) MUSEUM_REG_EXPAND2(MUSEUM_REG_EXPAND2(MUSEUM_REG_EXPAND2(MUSEUM_REG_EXPAND2(__VA_ARGS__))))
#define MUSEUM_REG_EXPAND2(...) MUSEUM_REG_EXPAND1(MUSEUM_REG_EXPAND1(MUSEUM_REG_EXPAND1(MUSEUM_REG_EXPAND1(__VA_ARGS__))))
#define MUSEUM_REG_EXPAND1(...) __VA_ARGS__
// With no fields __VA_OPT__ yields nothing, leaving just `true` in the caller.
#define MUSEUM_REG_FOR_EACH(m, T, ...) __VA_OPT__(MUSEUM_REG_EXPAND(MUSEUM_REG_FOR_EACH_STEP(m, T, __VA_ARGS__)))
// MUSEUM_REG_FOR_EACH_AGAIN is not followed by a parenthesis when first scanned, so it waits for
// the next scan. For fields a, b the first pass gives m(T, a) and a postponed step, the next gives
// m(T, b), and the empty rest ends it.
#define MUSEUM_REG_FOR_EACH_STEP(m, T, x, ...) m(T, x) __VA_OPT__(MUSEUM_REG_FOR_EACH_AGAIN MUSEUM_REG_PARENS(m, T, __VA_ARGS__))
#define MUSEUM_REG_FOR_EACH_AGAIN() MUSEUM_REG_FOR_EACH_STEP
